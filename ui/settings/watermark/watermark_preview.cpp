// The watermark dialog's picture: a page drawn within the item, and the watermark text
// centred on it in a small size of its font, turned by its angle.
#include <cmath>
#include <string>

#include "platform/window/wingdi.h"
#include "platform/win/mul_div.h"
#include "ui/kit/monitor_client.h"
#include "ui/settings/watermark/watermark_colours.h"
#include "ui/settings/watermark/watermark_controls.h"
#include "ui/settings/watermark/watermark_dialog.h"

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;

// The character set of the language the resource library is written in.
BYTE CharsetOf(CMonitorClient* monitor)
{
    WCHAR language[64] = {};
    if (monitor)
        monitor->LoadString(802, language, 64);
    const std::u16string_view name = language;
    if (name == u"Japanese")
        return 128;
    if (name == u"Taiwanese")
        return 136;
    if (name == u"Korean")
        return 129;
    if (name == u"Chinese")
        return 134;
    return 0;
}

LOGFONTW PreviewFont(const WATERMARKPREVIEW& values, HDC dc, int escapement, CMonitorClient* monitor)
{
    LOGFONTW font{};
    font.lfHeight = -MulDiv(PreviewPoints(values.size), GetDeviceCaps(dc, LOGPIXELSY), 72);
    font.lfEscapement = escapement;
    const bool known = values.style >= 0 && values.style <= 3;
    font.lfWeight = !known ? 0 : (values.style & 1) ? 700 : 400;
    font.lfItalic = known && (values.style & 2) ? 1 : 0;
    font.lfCharSet = CharsetOf(monitor);
    font.lfOutPrecision = OUT_TT_PRECIS;
    for (int i = 0; i < 31 && values.faceName[i]; ++i)
        font.lfFaceName[i] = values.faceName[i];
    return font;
}

// The page: an eighth of the item off each side across a portrait page, off top and bottom
// for a landscape one.
RECT PageOf(const RECT& client, int orientation)
{
    RECT page = client;
    if (orientation == 1) {
        const int margin = (client.right - client.left) / 8;
        page.left += margin;
        page.right -= margin;
    } else {
        const int margin = (client.bottom - client.top) / 8;
        page.top += margin;
        page.bottom -= margin;
    }
    return page;
}

// The text's box is centred on the page: its start lies half the box's diagonal from the
// centre, turned with the text.
POINT TextOrigin(const RECT& page, SIZE extent, int angle)
{
    const int cx = page.left + (page.right - page.left) / 2;
    const int cy = page.top + (page.bottom - page.top) / 2;
    const double halfW = extent.cx / 2.0;
    const double halfH = extent.cy / 2.0;
    const double r = std::hypot(halfW, halfH);
    const double start = halfW != 0 ? kPi - std::atan(halfH / halfW) : 0;
    double theta = angle * kPi / 180 + start;
    if (theta >= kTwoPi)
        theta -= kTwoPi;
    return {cx + static_cast<int>(std::cos(theta) * r), cy - static_cast<int>(std::sin(theta) * r)};
}

} // namespace

void CWatermarkPreview::OnDrawItem(DRAWITEMSTRUCT* item)
{
    auto* dialog = dynamic_cast<CWatermarkDialog*>(owner_);
    if (!item || !item->hDC || !dialog)
        return;
    WATERMARKPREVIEW values{};
    dialog->GetPreviewValues(&values);
    const HDC dc = item->hDC;
    RECT client{};
    GetClientRect(item->hwndItem, &client);
    const RECT page = PageOf(client, orientation_);
    const int width = page.right - page.left;
    const int height = page.bottom - page.top;
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    const HPEN pen = CreatePen(PS_SOLID, 0, 0);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    Rectangle(dc, page.left, page.top, page.right, page.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    if (width <= 0 || values.text[0] == 0)
        return;
    const int escapement = PreviewEscapement(values.diagonal, width, height, values.angle);
    const LOGFONTW logical = PreviewFont(values, dc, escapement, dialog->GetMonitorClient());
    const HFONT font = CreateFontIndirectW(&logical);
    const HRGN clip = CreateRectRgn(page.left + 1, page.top + 1, page.right - 1, page.bottom - 1);
    SelectClipRgn(dc, clip);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    const COLORREF oldColour = SetTextColor(dc, values.colour);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const int length = static_cast<int>(std::char_traits<WCHAR>::length(values.text));
    SIZE extent{};
    GetTextExtentPoint32W(dc, values.text, length, &extent);
    const POINT origin = TextOrigin(page, extent, escapement / 10);
    ExtTextOutW(dc, origin.x, origin.y, 0, nullptr, values.text, static_cast<UINT>(length), nullptr);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
}
