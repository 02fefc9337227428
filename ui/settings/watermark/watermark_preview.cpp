// The watermark dialog's picture: a page drawn within the item, and the watermark on it as the
// print lays it on the settings' paper (its size, shrunk as the print shrinks a text too long
// for the page, its angle and its place), at the drawn page's scale.
#include <algorithm>
#include <cmath>

#include "inc/watermark_layout.h"
#include "platform/window/wingdi.h"
#include "ui/kit/monitor_client.h"
#include "ui/settings/watermark/watermark_controls.h"
#include "ui/settings/watermark/watermark_dialog.h"
#include "ui/settings/watermark/watermark_page_layout.h"

namespace {

// The character set of the language the resource library is written in.
BYTE CharsetOf(CMonitorClient* monitor)
{
    WCHAR language[64] = {};
    if (monitor)
        monitor->LoadString(802, language, 64);
    return WatermarkCharset(language);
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

// The paper fitted into the drawn page and centred on it: its scale, and where the printable
// area's corner falls.
struct PaperOnPage {
    double scale;
    double x;
    double y;
};

PaperOnPage Fit(const RECT& page, const PreviewPaper& paper)
{
    const double width = page.right - page.left;
    const double height = page.bottom - page.top;
    const double scale = std::min(width / paper.paperWidth, height / paper.paperHeight);
    return {scale, page.left + (width - paper.paperWidth * scale) / 2 + paper.left * scale,
            page.top + (height - paper.paperHeight * scale) / 2 + paper.top * scale};
}

void DrawWatermark(HDC dc, const PreviewText& text, const PaperOnPage& at, COLORREF colour)
{
    LOGFONTW logical = text.font;
    // A font of height 0 would be the default size: the smallest text keeps a pixel.
    logical.lfHeight = static_cast<LONG>(std::min(-1L, std::lround(logical.lfHeight * at.scale)));
    const HFONT font = CreateFontIndirectW(&logical);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    const COLORREF oldColour = SetTextColor(dc, colour);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    for (const PreviewCharacter& c : text.characters)
        ExtTextOutW(dc, static_cast<int>(std::lround(at.x + c.x * at.scale)),
                    static_cast<int>(std::lround(at.y + c.y * at.scale)), 0, nullptr, &c.c, 1, nullptr);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    SelectObject(dc, oldFont);
    DeleteObject(font);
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
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    const HPEN pen = CreatePen(PS_SOLID, 0, 0);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    Rectangle(dc, page.left, page.top, page.right, page.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    if (page.right - page.left <= 2 || page.bottom - page.top <= 2 || values.text[0] == 0)
        return;
    const PreviewPaper paper = PaperForPreview(*dialog, orientation_);
    const PreviewText text = LayOutPreviewText(dc, values, paper, CharsetOf(dialog->GetMonitorClient()));
    const HRGN clip = CreateRectRgn(page.left + 1, page.top + 1, page.right - 1, page.bottom - 1);
    SelectClipRgn(dc, clip);
    DrawWatermark(dc, text, Fit(page, paper), values.colour);
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
}
