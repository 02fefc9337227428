/*
 * Turns the sheet's paper settings and the dialog's watermark values into a page and a row of
 * placed characters, both in the units of the preview resolution. PaperForPreview supplies the
 * page; LayOutPreviewText takes it, derives the line, the fitted font and the path with the
 * helpers of inc/watermark_layout.h, and lets Measure report on the font at the sizes tried.
 * Nothing is drawn here: the caller's device context serves to create a memory one for measuring.
 */
#include "ui/settings/watermark/watermark_page_layout.h"

#include <algorithm>

#include "inc/watermark_layout.h"
#include "ui/driverui/capability_access.h"
#include "ui/kit/dialog_base.h"
#include "ui/settings/watermark/watermark_dialog.h"
#include "ui/sheet/sheet_flags.h"

namespace {

constexpr WORD kDevmodeToPaperId = 6;
// 8.5 by 11 inches at 300 dots an inch, so 2550 by 3300 units.
constexpr double kLetterWidth = 8.5 * kPreviewPageResolution;
constexpr double kLetterHeight = 11.0 * kPreviewPageResolution;

// A font of the watermark `points` high at the page's resolution, and what the print measures
// of the text in it.
struct Measured {
    LOGFONTW font{};
    std::vector<double> widths;
    double text = 0;
    double widest = 0;
    double lineHeight = 0;
    double cellHeight = 0;
};

// Measures the text one UTF-16 unit at a time, so widths runs index for index with the text, as
// the placing loop in LayOutPreviewText needs. The total adds up WatermarkAdvance and not the raw
// widths, because that loop moves on by the same advance.
Measured Measure(HDC memory, LOGFONTW font, WORD points, const std::u16string& text)
{
    Measured m;
    font.lfHeight = WatermarkFontHeight(kPreviewPageResolution, points);
    m.font = font;
    const HFONT handle = CreateFontIndirectW(&font);
    const HGDIOBJ old = SelectObject(memory, handle);
    TEXTMETRICW metrics{};
    GetTextMetricsW(memory, &metrics);
    for (WCHAR c : text) {
        SIZE size{};
        GetTextExtentPoint32W(memory, &c, 1, &size);
        m.widths.push_back(size.cx);
        m.text += WatermarkAdvance(c, size.cx);
    }
    // The font has to leave the context before it is deleted, since GDI does not free an object
    // that is still selected.
    SelectObject(memory, old);
    DeleteObject(handle);
    m.widest = metrics.tmMaxCharWidth;
    m.lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
    m.cellHeight = WatermarkCellSide(2 * (metrics.tmHeight + metrics.tmExternalLeading));
    return m;
}

} // namespace

PreviewPaper PaperForPreview(CDialogBase& owner, int orientation)
{
    const SHEETSETTINGS* settings = owner.GetSettings();
    const CCapabilityAccess* capabilities = owner.GetCapabilities();
    WORD paperId = 0;
    PAPERFORMAT format{};
    // The order matters: ConvertPaperSize fills paperId before GetPaperFormat reads it. The last
    // two tests reject margins that use up the paper, so the printable width and height returned
    // below are above zero.
    if (!settings || !capabilities ||
        capabilities->ConvertPaperSize(kDevmodeToPaperId, static_cast<WORD>(settings->dmPaperSize), &paperId) < 0 ||
        capabilities->GetPaperFormat(&format, paperId, kPreviewPageResolution, kPreviewPageResolution,
                                     static_cast<WORD>(orientation), settings->priv.pdmCustomWidth,
                                     settings->priv.pdmCustomHeight,
                                     (settings->priv.pdmFlags & sheet_flags::kEqualMargins) != 0,
                                     (settings->priv.pdmFlags & sheet_flags::kTurnLandscape) != 0) != 0 ||
        format.dwWidth <= format.wLeftMargin + format.wRightMargin ||
        format.dwHeight <= format.wTopMargin + format.wBottomMargin) {
        // An orientation other than 1 gets the Letter page on its side, 3300 by 2550.
        const bool portrait = orientation == 1;
        const double w = portrait ? kLetterWidth : kLetterHeight;
        const double h = portrait ? kLetterHeight : kLetterWidth;
        return {w, h, 0, 0, w, h};
    }
    return {static_cast<double>(format.dwWidth),
            static_cast<double>(format.dwHeight),
            static_cast<double>(format.wLeftMargin),
            static_cast<double>(format.wTopMargin),
            static_cast<double>(format.dwWidth) - format.wLeftMargin - format.wRightMargin,
            static_cast<double>(format.dwHeight) - format.wTopMargin - format.wBottomMargin};
}

PreviewText LayOutPreviewText(HDC dc, const WATERMARKPREVIEW& values, const PreviewPaper& paper, BYTE charset)
{
    PreviewText out;
    const std::u16string text(values.text);
    if (text.empty())
        return out;
    // The direction as the print reads it from the settings: a custom angle of 0 is horizontal.
    const bool rotated = values.diagonal != 0 || values.angle != 0;
    SHORT angle = values.angle;
    const WatermarkLine line = WatermarkLineOf(rotated, values.diagonal == 0, angle, paper.width, paper.height);
    LOGFONTW font{};
    font.lfEscapement = font.lfOrientation = line.escapement;
    const auto style = static_cast<BYTE>(values.style);
    font.lfWeight = WatermarkWeight(style);
    font.lfItalic = WatermarkItalic(style);
    font.lfCharSet = charset;
    font.lfOutPrecision = OUT_TT_PRECIS;
    // Copies at most 31 characters; the zeroed font keeps the terminator in the last place.
    for (int i = 0; i < 31 && values.faceName[i]; ++i)
        font.lfFaceName[i] = values.faceName[i];

    const HDC memory = CreateCompatibleDC(dc);
    if (!memory)
        return out;
    // A negative size becomes 0 first; cast directly, -1 would turn into 65535 points.
    WORD points = static_cast<WORD>(std::max<short>(values.size, 0));
    Measured m;
    // Each size tried overwrites m, so the font and the path below are built from the last
    // measurement made.
    FitWatermark(points, WatermarkSizeStep(kPreviewPageResolution, kPreviewPageResolution), line.length,
                 [&](WORD height) {
                     m = Measure(memory, font, height, text);
                     return std::pair{m.text, m.widest};
                 });
    DeleteDC(memory);

    out.font = m.font;
    // Option A spreads the characters over the line.
    const WatermarkPath path = WatermarkPathOf(line, rotated, values.optionA != 0, text.size(), paper.width,
                                               paper.height, m.text, m.widest, m.lineHeight, m.cellHeight);
    double along = path.first;
    // The edge is tested after moving on, so the first character is placed in any case and the
    // loop stops before one that would start off the page.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto [x, y] = path.At(along);
        out.characters.push_back({text[i], x, y});
        along += WatermarkAdvance(text[i], m.widths[i]) + path.gap;
        if (!path.OnPage(along))
            break;
    }
    return out;
}
