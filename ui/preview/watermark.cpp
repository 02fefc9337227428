// The watermark across the page: its angle, font and size, shrunk until it fits.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "inc/watermark_layout.h"
#include "platform/win/mul_div.h"
#include "ui/preview/picture_parts.h"
#include "ui/preview/preview_draw.h"
#include "ui/preview/preview_items.h"

namespace {

constexpr WORD kLanguageName = 802;

BYTE CharacterSet() { return WatermarkCharset(LoadText(kLanguageName)); }

LOGFONTW WatermarkFont(const CPreviewSettings* s, int angle)
{
    LOGFONTW font{};
    // GDI takes the escapement in tenths of a degree, so 45 degrees become 450.
    font.lfEscapement = angle * 10;
    switch (s->watermarkStyle) {
    case 0:
        font.lfWeight = 400;
        break;
    case 1:
        font.lfWeight = 700;
        break;
    case 2:
        font.lfWeight = 400;
        font.lfItalic = 1;
        break;
    case 3:
        font.lfWeight = 700;
        font.lfItalic = 1;
        break;
    // A style outside 0 to 3 keeps the zeroed weight, which leaves the weight to the font mapper,
    // and stays upright.
    default:
        break;
    }
    font.lfOutPrecision = OUT_TT_PRECIS;
    font.lfCharSet = CharacterSet();
    const std::u16string_view face = s->watermarkFace;
    // At most 31 characters are copied; the zeroed structure supplies the terminator that copy
    // does not write.
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    return font;
}

// The angle in whole degrees; nothing when the page has no width to measure the diagonal by.
bool WatermarkAngle(const CPreviewSettings* s, bool rotated, int* angle)
{
    if (s->watermarkDiagonal) {
        const int16_t width = static_cast<int16_t>(s->pageWidth);
        const int16_t height = static_cast<int16_t>(s->pageHeight);
        // The division below needs a width. A page 850 wide and 1100 high gives 52.3 degrees, cut
        // to 52.
        if (width == 0)
            return false;
        *angle = static_cast<int>(std::atan(static_cast<double>(height) / width) * 180.0 / std::numbers::pi);
    } else {
        *angle = s->watermarkAngle;
    }
    if (rotated)
        *angle += 90;
    return true;
}

// The text's starting point that centres it on the page; false when it leaves the page.
bool StartPoint(const CPreviewSettings* s, SIZE extent, int angle, POINT* at)
{
    const double halfWidth = extent.cx / 2.0;
    const double halfHeight = extent.cy / 2.0;
    const double distance = std::hypot(halfWidth, halfHeight);
    // beta is the direction from the page's centre to the text's starting corner. An extent of 400
    // by 300 at angle 0 gives a distance of 250 and a beta of 143.13 degrees, so the text starts
    // 200 left of the centre and 150 above it; the sine is subtracted because y grows downwards.
    double beta = std::numbers::pi - (halfWidth == 0 ? 0 : std::atan(halfHeight / halfWidth)) +
                  angle * std::numbers::pi / 180.0;
    if (beta >= 2 * std::numbers::pi)
        beta -= 2 * std::numbers::pi;
    const int cx = s->pageLeft + static_cast<int16_t>(s->pageWidth / 2);
    const int cy = s->pageTop + static_cast<int16_t>(s->pageHeight / 2);
    const double x = cx + distance * std::cos(beta);
    const double y = cy - distance * std::sin(beta);
    if (!std::isfinite(x) || !std::isfinite(y) || x < s->pageLeft || y > s->pageBottom)
        return false;
    *at = {Truncated(x), Truncated(y)};
    return true;
}

void DrawFitted(HDC dc, const CPreviewSettings* s, int angle)
{
    LOGFONTW font = WatermarkFont(s, angle);
    // A setting of 20 gives 3.5, cut to 3 points; the clamp turns 0 into 2 points and 100 into 10.
    int size = std::clamp(static_cast<int>(s->watermarkSize / 8.0 + 1), 2, 10);
    const std::u16string_view text = s->watermarkText;
    int count = static_cast<int>(text.size());
    SetTextColor(dc, MapPreviewColor(s, GetRValue(s->watermarkColor), GetGValue(s->watermarkColor),
                                     GetBValue(s->watermarkColor)));
    SetBkMode(dc, TRANSPARENT);
    while (true) {
        // A negative height asks for the character height rather than the cell height. At 96
        // pixels per inch 10 points give 13.33, so -13.
        font.lfHeight = -MulDiv(size, GetDeviceCaps(dc, LOGPIXELSY), 72);
        const SelectedObject used(dc, CreateFontIndirectW(&font), true);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.data(), count, &extent);
        POINT at{};
        if (StartPoint(s, extent, angle, &at)) {
            ExtTextOutW(dc, Coord(at.x), Coord(at.y), 0, nullptr, text.data(), static_cast<UINT>(count), nullptr);
            return;
        }
        // The size gives way first, down to one point, and only then does the text lose characters
        // from its end. Each pass lowers one of the two, so the loop ends: 12 characters at 10
        // points take at most 21 passes.
        if (size > 1)
            --size;
        else if (count > 1)
            --count;
        else
            return; // not even one character fits at one point
    }
}

} // namespace

void DrawWatermark(RECT /*clip*/, CPreviewSettings* s, HDC dc, bool rotated)
{
    // An empty text stops here, so DrawFitted starts with at least one character.
    if (!s->layoutPicture || !s->watermarkOn || s->watermarkText[0] == 0)
        return;
    if (s->watermarkFirstPageOnly && s->duplexView != 0 && s->sheetCounter == 2)
        return;
    int angle = 0;
    if (!WatermarkAngle(s, rotated, &angle))
        return;
    // The restore undoes the clip and also the text colour and background mode that DrawFitted
    // sets.
    const int saved = SaveDC(dc);
    if (s->pictureKind != PK_SCALE)
        IntersectClipRect(dc, Coord(s->printable.left - 3), Coord(s->printable.top - 3), Coord(s->printable.right + 3),
                          Coord(s->printable.bottom + 3));
    DrawFitted(dc, s, angle);
    RestoreDC(dc, saved);
}
