// Text on device contexts: fonts realized through FreeType, metrics and extents, and the
// line layout of DrawTextW.
#include "platform/window/gdi_impl.h"
#include "platform/window/world.h"

#include "platform/gdi/font.h"
#include "platform/win/wide_string.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qx::window {
namespace {

// The face to ask the font library for: a dialog face or an empty name becomes Arial, compared
// without regard to case, and other names pass through unchanged.
std::u16string FaceFor(const LOGFONTW& font)
{
    // The search stops at the end of the array, so a name that fills it without a terminator is
    // still read correctly.
    const std::u16string face(font.lfFaceName, std::find(font.lfFaceName, font.lfFaceName + LF_FACESIZE, u'\0'));
    // The dialog faces of the system are sans-serif faces of the Arial family here.
    for (std::u16string_view dialogFace : {u"", u"MS Shell Dlg", u"MS Shell Dlg 2", u"MS Sans Serif", u"Tahoma",
                                           u"Microsoft Sans Serif", u"System"})
        if (qx::EqualsNoCase(face, dialogFace))
            return u"Arial";
    return face;
}

// A negative height is the em height itself, and a positive one is a cell height of which the em
// is taken as seven eighths: -12 gives 12 and 16 gives 14. The floor of 1 keeps a height of 1 from
// becoming 0.
LONG EmHeight(const LOGFONTW& font)
{
    if (font.lfHeight < 0)
        return -font.lfHeight;
    if (font.lfHeight > 0)
        return std::max<LONG>(1, font.lfHeight * 7 / 8);
    return 11;
}

// The result of LayOut. lines and widths run in parallel, and width is the widest of them.
struct Layout {
    std::vector<std::u16string> lines;
    std::vector<int> widths;
    int lineHeight = 0;
    int width = 0;
};

// The advance along the baseline, turned or not: extents are measured in the text's own
// direction.
int Width(qx::gdi::Font& font, std::u16string_view text)
{
    const double cs = std::cos(font.Angle()), sn = std::sin(font.Angle());
    double total = 0;
    for (char16_t c : text) {
        const qx::gdi::Advance advance = font.AdvanceOf(font.GlyphOf(c));
        // Projects the advance onto the baseline. Unturned this is just dx; turned a quarter, text
        // running up the page has a negative dy, which the minus sign makes a positive length.
        total += static_cast<double>(advance.dx) * cs - static_cast<double>(advance.dy) * sn;
    }
    // Advances are in 64ths of a pixel and are rounded once, after the sum, so that the error does
    // not grow with each letter.
    return static_cast<int>(std::lround(total / 64));
}

// Rounds the sum of ascent and descent up to a whole pixel: 833 sixty-fourths, just over 13, give
// 14.
int LineHeight(qx::gdi::Font& font) { return static_cast<int>((font.Ascent() + font.Descent() + 63) >> 6); }

// Drops the marks of access keys: "&Open" becomes "Open", "A && B" becomes "A & B", and a lone "&"
// at the end disappears.
std::u16string WithoutPrefixes(std::u16string_view text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

// Fills lines greedily, breaking at spaces. A word wider than the limit is not split but gets a
// line to itself. An empty paragraph still adds one empty line, so blank lines keep their height.
void Wrap(qx::gdi::Font& font, std::u16string_view paragraph, int limit, std::vector<std::u16string>& lines)
{
    std::u16string line;
    size_t i = 0;
    while (i < paragraph.size()) {
        size_t end = paragraph.find(u' ', i);
        if (end == std::u16string_view::npos)
            end = paragraph.size();
        const std::u16string_view word = paragraph.substr(i, end - i);
        std::u16string candidate = line.empty() ? std::u16string(word) : line + u" " + std::u16string(word);
        // The test for an empty line lets an overlong first word through; without it an empty line
        // would be pushed ahead of that word.
        if (!line.empty() && Width(font, candidate) > limit) {
            lines.push_back(line);
            line = std::u16string(word);
        } else {
            line = std::move(candidate);
        }
        i = end + 1;
    }
    lines.push_back(line);
}

// A line wider than the limit loses characters at its end for an ellipsis that fits.
void EndWithEllipsis(qx::gdi::Font& font, std::u16string& line, int limit)
{
    if (Width(font, line) <= limit)
        return;
    // When even the dots do not fit, the line is emptied and the dots alone remain, wider than the
    // limit.
    while (!line.empty() && Width(font, line + u"...") > limit)
        line.pop_back();
    line += u"...";
}

// Splits text into lines and measures them. The limit matters only for word breaks and the
// ellipsis; otherwise lines keep their full width and clipping is left to the drawing.
Layout LayOut(qx::gdi::Font& font, std::u16string_view text, UINT format, int limit)
{
    Layout layout;
    layout.lineHeight = LineHeight(font);
    // Prefixes go before any measuring, so that widths and breaks match what is drawn.
    const std::u16string plain = (format & DT_NOPREFIX) ? std::u16string(text) : WithoutPrefixes(text);
    if (format & DT_SINGLELINE) {
        std::u16string one = plain;
        // With "\n" turned into a space and "\r" removed, "\r\n" leaves a single space.
        std::replace(one.begin(), one.end(), u'\n', u' ');
        std::erase(one, u'\r');
        layout.lines.push_back(one);
    } else {
        // A line ends at "\r\n", "\n" or a lone "\r".
        size_t start = 0;
        for (;;) {
            const size_t end = plain.find_first_of(u"\r\n", start);
            std::u16string paragraph = plain.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
            if (format & DT_WORDBREAK)
                Wrap(font, paragraph, limit, layout.lines);
            else
                layout.lines.push_back(paragraph);
            // Checked after the line is added, so text ending in a line break has an empty last
            // line: "a\n" makes two.
            if (end == std::u16string::npos)
                break;
            start = end + (plain.compare(end, 2, u"\r\n") == 0 ? 2 : 1);
        }
    }
    // The ellipsis comes before the measuring, so the widths used for alignment are those of the
    // shortened lines.
    for (auto& line : layout.lines) {
        if (format & DT_END_ELLIPSIS)
            EndWithEllipsis(font, line, limit);
        layout.widths.push_back(Width(font, line));
        layout.width = std::max(layout.width, layout.widths.back());
    }
    return layout;
}

// One line at a device position (top of the character cell), clipped to `clip` too.
void DrawRun(Dc& dc, qx::gdi::Font& font, POINT at, std::u16string_view text, const RECT* clip)
{
    if (!dc.canvas)
        return;
    const RECT area = DrawArea(dc);
    // The caller's clip can only narrow the drawing area of the context, not widen it.
    RECT limit = area;
    if (clip)
        limit = {std::max(area.left, clip->left), std::max(area.top, clip->top), std::min(area.right, clip->right),
                 std::min(area.bottom, clip->bottom)};
    // The background goes down before the glyphs, cut by hand to the same limits.
    if (dc.state.bkMode == OPAQUE)
        FillDevice(dc,
                   {std::max(at.x, limit.left), std::max(at.y, limit.top),
                    std::min<LONG>(at.x + Width(font, text), limit.right),
                    std::min<LONG>(at.y + LineHeight(font), limit.bottom)},
                   dc.state.bkColour);
    // The reference point is the top left of the character cell, turned with the baseline:
    // the baseline starts one ascent along the cell's turned downward side.
    const double ascent = static_cast<double>((font.Ascent() + 63) >> 6);
    const int64_t baseline = at.y + std::llround(ascent * std::cos(font.Angle()));
    // The pen is kept in 64ths of a pixel, the baseline in whole ones. Unturned, the sine is 0 and
    // the pen starts at at.x.
    int64_t pen = (static_cast<int64_t>(at.x) << 6) + std::llround(ascent * std::sin(font.Angle()) * 64);
    int64_t rise = 0; // a rotated baseline moves down the page as well
    for (char16_t c : text) {
        const HGLYPH glyph = font.GlyphOf(c);
        const GLYPHDEF* def = font.Glyph(glyph);
        const GLYPHBITS* bits = def ? def->pgb : nullptr;
        if (bits) {
            // Adding 32 before the shift rounds to the nearest pixel: 10.5 pixels are 672, and 704
            // >> 6 is 11. The pen itself keeps its fraction for the next letter.
            const LONG left = static_cast<LONG>((pen + 32) >> 6) + bits->ptlOrigin.x;
            const LONG top = static_cast<LONG>(baseline + ((rise + 32) >> 6)) + bits->ptlOrigin.y;
            // Glyph rows are padded to whole bytes, not words: 10 pixels take 2 bytes.
            const size_t rowBytes = (static_cast<size_t>(bits->sizlBitmap.cx) + 7) / 8;
            const BYTE* rows = reinterpret_cast<const BYTE*>(bits) + offsetof(GLYPHBITS, aj);
            for (LONG y = 0; y < bits->sizlBitmap.cy; ++y) {
                for (LONG x = 0; x < bits->sizlBitmap.cx; ++x) {
                    // The leftmost pixel is the highest bit of its byte.
                    if (!(rows[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x >> 3)] & (0x80 >> (x & 7))))
                        continue;
                    const LONG px = left + x, py = top + y;
                    if (px >= limit.left && px < limit.right && py >= limit.top && py < limit.bottom)
                        dc.canvas->Put(px, py, dc.state.textColour);
                }
            }
        }
        // Reached without a bitmap as well, so a character with nothing to draw still moves the
        // pen.
        const qx::gdi::Advance advance = font.AdvanceOf(glyph);
        pen += advance.dx;
        rise += advance.dy;
    }
}

} // namespace

// Makes the font on first use and keeps it in its GDI object. The pointer returned belongs to that
// object, so it must not outlive it. It may be null, which callers check.
qx::gdi::Font* RealizedFont(HFONT handle)
{
    GdiObject* object = Object(handle);
    // A handle that is not a font falls back to the default GUI font, so text still gets drawn.
    if (!object || object->kind != ObjectKind::Font)
        object = Object(GetStockObject(DEFAULT_GUI_FONT));
    if (!object->realized) {
        qx::gdi::FontRequest request;
        request.family = FaceFor(object->font);
        request.emHeight = EmHeight(object->font);
        // Weights come down to two: 600 and above are bold, and 500 is drawn as regular.
        request.bold = object->font.lfWeight >= 600;
        request.italic = object->font.lfItalic != 0;
        request.resolution = {96, 96};
        request.escapement = object->font.lfEscapement;
        object->realized = qx::gdi::Font::Create(request);
    }
    return object->realized.get();
}

} // namespace qx::window

using namespace qx::window;

extern "C" {

// Lays the text out in logical units, then turns positions into device ones for DrawRun. Returns
// the height of all the lines, whether they were drawn or only measured.
int DrawTextW(HDC handle, LPCWSTR text, int count, RECT* rect, UINT format)
{
    Dc* dc = DcOf(handle);
    if (!dc || !text || !rect)
        return 0;
    qx::gdi::Font* font = RealizedFont(dc->state.font);
    if (!font)
        return 0;
    // A negative count means that the text ends at its null character.
    const std::u16string_view view = count < 0 ? std::u16string_view(text) : std::u16string_view(text, static_cast<size_t>(count));
    const Layout layout = LayOut(*font, view, format, rect->right - rect->left);
    const int height = layout.lineHeight * static_cast<int>(layout.lines.size());
    // Measuring only: right and bottom are moved to fit the text, the top left corner stays, and
    // nothing is drawn.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + layout.width;
        rect->bottom = rect->top + height;
        return height;
    }
    int top = rect->top;
    // Vertical placing applies to a single line alone: 13 pixels of text centred in a height of 20
    // start 3 below the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - height) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - height;
    }
    const POINT a = ToDevice(*dc, rect->left, rect->top);
    const POINT b = ToDevice(*dc, rect->right, rect->bottom);
    const RECT clip{a.x, a.y, b.x, b.y};
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        // Lines are aligned one by one, by their own width and not by the widest.
        int left = rect->left;
        if (format & DT_CENTER)
            left = rect->left + (rect->right - rect->left - layout.widths[i]) / 2;
        else if (format & DT_RIGHT)
            left = rect->right - layout.widths[i];
        const POINT at = ToDevice(*dc, left, top + layout.lineHeight * static_cast<int>(i));
        DrawRun(*dc, *font, at, layout.lines[i], (format & DT_NOCLIP) ? nullptr : &clip);
    }
    return height;
}

BOOL ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int*)
{
    Dc* dc = DcOf(handle);
    if (!dc)
        return FALSE;
    RECT clip{};
    if (rect) {
        const POINT a = ToDevice(*dc, rect->left, rect->top);
        const POINT b = ToDevice(*dc, rect->right, rect->bottom);
        clip = {a.x, a.y, b.x, b.y};
        // Filled before the font and text are looked at, so a call without text can still paint a
        // rectangle.
        if (options & ETO_OPAQUE)
            FillDevice(*dc, clip, dc->state.bkColour);
    }
    qx::gdi::Font* font = RealizedFont(dc->state.font);
    if (!font || !text)
        return font ? TRUE : FALSE;
    // The rectangle limits the text only under ETO_CLIPPED; with ETO_OPAQUE alone, letters may run
    // past it.
    DrawRun(*dc, *font, ToDevice(*dc, x, y), std::u16string_view(text, count),
            rect && (options & ETO_CLIPPED) ? &clip : nullptr);
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count)
{
    // A count of 0 is allowed without text, but a negative count is refused rather than read as
    // null-terminated.
    if (count < 0 || (text == nullptr && count > 0))
        return FALSE;
    // Contexts that need world text are drawn by WorldTextOut; the rest take the plain path
    // through ExtTextOutW.
    if (Dc* state = DcOf(dc); state != nullptr && UsesWorldText(*state))
        return WorldTextOut(*state, x, y, std::u16string_view(text, static_cast<size_t>(count)));
    return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL GetTextMetricsW(HDC handle, TEXTMETRICW* metrics)
{
    Dc* dc = DcOf(handle);
    qx::gdi::Font* font = dc ? RealizedFont(dc->state.font) : nullptr;
    if (!font || !metrics)
        return FALSE;
    *metrics = TEXTMETRICW{};
    // Ascent and descent are rounded up separately, and the height is the sum of the rounded
    // values, so the three agree.
    metrics->tmAscent = static_cast<LONG>((font->Ascent() + 63) >> 6);
    metrics->tmDescent = static_cast<LONG>((font->Descent() + 63) >> 6);
    metrics->tmHeight = metrics->tmAscent + metrics->tmDescent;
    static constexpr std::u16string_view kAlphabet = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The mean over 52 letters, with half of 52 added to round to the nearest: a total of 340
    // gives 7.
    metrics->tmAveCharWidth = (Width(*font, kAlphabet) + 26) / 52;
    metrics->tmMaxCharWidth = Width(*font, u"W");
    const GdiObject* object = Object(dc->state.font);
    // The weight that was asked for, not one read from the realized font.
    metrics->tmWeight = object ? object->font.lfWeight : FW_NORMAL;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = u'?';
    metrics->tmBreakChar = u' ';
    metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = 96;
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC handle, LPCWSTR text, int count, SIZE* size)
{
    Dc* dc = DcOf(handle);
    qx::gdi::Font* font = dc ? RealizedFont(dc->state.font) : nullptr;
    if (!font || !size || count < 0 || (!text && count > 0))
        return FALSE;
    // Empty text has no width but still reports the height of a line.
    size->cx = count ? Width(*font, std::u16string_view(text, static_cast<size_t>(count))) : 0;
    size->cy = LineHeight(*font);
    return TRUE;
}

// Offers a fixed list of three faces, or the one that matches face. The callback's last answer is
// returned, and a 0 from it ends the listing.
int EnumFontsW(HDC handle, LPCWSTR face, FONTENUMPROCW callback, LPARAM param)
{
    if (!DcOf(handle) || !callback)
        return 0;
    static constexpr std::u16string_view kFaces[] = {u"Arial", u"Courier New", u"Times New Roman"};
    // Stays 1 when no face matches, so an unknown name does not look like a refusal.
    int last = 1;
    for (std::u16string_view name : kFaces) {
        if (face && !qx::EqualsNoCase(name, face))
            continue;
        // The zeros end the copied name, as the views in kFaces are copied without a terminator.
        LOGFONTW font{};
        font.lfHeight = -11;
        font.lfWeight = FW_NORMAL;
        std::copy(name.begin(), name.end(), font.lfFaceName);
        TEXTMETRICW metrics{};
        metrics.tmHeight = 13;
        metrics.tmWeight = FW_NORMAL;
        last = callback(&font, &metrics, 4 /* TRUETYPE_FONTTYPE */, param);
        if (!last)
            break;
    }
    return last;
}

} // extern "C"
