// The summary panel: four rows of a small bitmap and a text (output paper, media, copies,
// quality), and the bitmap helpers it uses.
#include <cstdio>

#include "common/csmemblock.h"
#include "platform/module/resource.h"
#include "ui/preview/preview_draw.h"
#include "ui/kit/bitmap_controls.h"
#include "ui/preview/preview_items.h"

namespace {

// Row pictures are drawn at x 0 and the text begins here, beside them.
constexpr int kTextLeft = 18;
// Least height a row takes, even when its text is lower.
constexpr int kRowHeight = 18;
// Replaces the text id built from the media type when the layout is a banner.
constexpr WORD kBannerMedia = 302;
constexpr WORD kCopiesCaption = 1244;
constexpr WORD kBannerLayout = 3468;
constexpr size_t kPanelTextBytes = 4000;

// The values index gRowBitmaps, so its length has to grow with a new row.
enum PanelRow { kPaperRow, kMediaRow, kCopiesRow, kQualityRow };

// Null until QeltasumEntry passes the module's instance on attach; picture loads depend on it.
HINSTANCE gInstance = nullptr;
// The row bitmaps, held only while their row is drawn.
HBITMAP gRowBitmaps[4] = {};

SIZE Extent(HDC dc, const std::u16string& text)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

void TrimTrailingSpaces(std::u16string& text)
{
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
}

// The text broken into lines of the width from x = 18 down; y moves past it (at least 18).
void DrawWrappedText(HDC dc, int* y, const std::u16string& text, int width)
{
    // DT_CALCRECT only measures and changes the rectangle; the second DrawTextW call does the
    // drawing.
    RECT area{kTextLeft, *y, width + kTextLeft, *y + kRowHeight};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_CALCRECT | DT_WORDBREAK);
    int height = area.bottom - area.top;
    // A text 16 high still takes 18, while 19 or more keeps its own height.
    if (height < kRowHeight + 1)
        height = kRowHeight;
    RECT drawn{kTextLeft, *y, width + kTextLeft, *y + height};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &drawn, DT_WORDBREAK);
    *y += height;
}

void BlitBitmap(HWND window, HBITMAP bitmap, HDC dc, int x, int y)
{
    BITMAP info{};
    if (!window || !bitmap || !dc || !GetObjectW(bitmap, sizeof info, &info))
        return;
    const HDC memory = CreateCompatibleDC(dc);
    {
        // The block lets go of the bitmap before the memory DC is deleted, and so before
        // DrawRowBitmap deletes the bitmap.
        const SelectedObject image(memory, bitmap, false);
        BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    }
    DeleteDC(memory);
}

void DrawRowBitmap(HWND panel, HDC dc, PanelRow row, WORD id, int y, COLORREF background)
{
    gRowBitmaps[row] = LoadBitmapW(gInstance, MAKEINTRESOURCEW(id));
    // The key colour becomes the panel's background so the picture blends in; a new copy is loaded
    // for each drawing, so the change never carries over to another background.
    ReplaceKeyColour(panel, gRowBitmaps[row], background);
    BlitBitmap(panel, gRowBitmaps[row], dc, 0, y);
    if (gRowBitmaps[row])
        DeleteObject(gRowBitmaps[row]);
    // Cleared after deletion, so DeletePanelBitmaps cannot delete the same handle again.
    gRowBitmaps[row] = nullptr;
}

// Row 1: the output paper's name, on two lines at its "(" when it does not fit on one.
int DrawPaperRow(HDC dc, const CPreviewSettings* s, int y, int width)
{
    std::u16string name = LoadPaperName(s->outputNameId, s, u'\r');
    TrimTrailingSpaces(name);
    const SIZE whole = Extent(dc, name);
    const size_t cr = name.find(u'\r');
    // On one line the break mark becomes a space, as it must not reach TextOutW.
    if (whole.cx <= width - kTextLeft) {
        if (cr != std::u16string::npos)
            name[cr] = u' ';
        if (!name.empty())
            TextOutW(dc, kTextLeft, y, name.c_str(), static_cast<int>(name.size()));
        return static_cast<uint16_t>(whole.cy);
    }
    // Without a break mark cr is npos, and substr then takes the whole name.
    const std::u16string first = name.substr(0, cr);
    const SIZE part = Extent(dc, first);
    // Even the first part is too wide, so the whole name is wrapped by words instead. The result
    // is a height, not a position, hence bottom - y.
    if (part.cx > width - kTextLeft) {
        if (cr != std::u16string::npos)
            name[cr] = u' ';
        int bottom = y;
        DrawWrappedText(dc, &bottom, name, width - kTextLeft);
        return static_cast<uint16_t>(bottom - y);
    }
    TextOutW(dc, kTextLeft, y, first.c_str(), static_cast<int>(first.size()));
    if (cr == std::u16string::npos)
        return static_cast<uint16_t>(part.cy);
    const std::u16string rest = name.substr(cr + 1);
    TextOutW(dc, kTextLeft, y + part.cy, rest.c_str(), static_cast<int>(rest.size()));
    return static_cast<uint16_t>(2 * part.cy);
}

void DrawTextRow(HWND panel, HDC dc, PanelRow row, WORD bitmap, const std::u16string& text, int* y, int width,
                 COLORREF background)
{
    // An empty text drops the picture as well and leaves y alone, so the next row moves up.
    if (text.empty())
        return;
    DrawRowBitmap(panel, dc, row, bitmap, *y, background);
    DrawWrappedText(dc, y, text, width - kTextLeft);
}

std::u16string CopiesText(uint16_t copies)
{
    std::u16string text = LoadText(kCopiesCaption, 251);
    // Returning nothing for a missing caption makes DrawTextRow leave the row out, instead of
    // showing a bare number.
    if (text.empty())
        return text;
    char number[16];
    // Three copies give the caption followed by " : 3 ". The largest count, 65535, needs seven
    // bytes with its space and terminator.
    std::snprintf(number, sizeof number, "%-d ", static_cast<int>(copies));
    text += u" : ";
    for (const char* c = number; *c; ++c)
        text.push_back(static_cast<char16_t>(*c));
    return text;
}

// Unknown levels, negative ones included, count as normal, in step with the ids the tests expect
// from QualityTextId.
WORD QualityBitmap(int32_t level)
{
    if (level == 2)
        return 130;
    return level == 0 ? 129 : 128;
}

// Returns a new font that the caller owns: the window's own face at normal weight. Null when there
// is no window or it reports no font.
HFONT PanelFont(HWND fontWindow)
{
    const auto font = fontWindow ? reinterpret_cast<HFONT>(SendMessageW(fontWindow, WM_GETFONT, 0, 0)) : nullptr;
    LOGFONTW face{};
    if (!font || !GetObjectW(font, sizeof face, &face))
        return nullptr;
    face.lfWeight = FW_NORMAL;
    return CreateFontIndirectW(&face);
}

void DrawRows(HWND panel, HDC dc, const CPreviewSettings* s)
{
    const int width = s->clientWidth;
    const COLORREF background = s->background;
    int y = 0;
    DrawRowBitmap(panel, dc, kPaperRow, 127, y, background);
    // DrawPaperRow returns the bare text height, so the minimum is applied here; DrawWrappedText
    // does this itself for the other rows.
    y += std::max(DrawPaperRow(dc, s, y, width), kRowHeight);
    WORD layoutId = 0;
    // The id is compared only if LayoutTextId succeeded.
    const bool banner = LayoutTextId(s->pictureKind, &layoutId, s->duplexView, s->mirror) && layoutId == kBannerLayout;
    const std::u16string media = LoadText(banner ? kBannerMedia : static_cast<WORD>(288 + (s->mediaType & 0xFF)));
    DrawTextRow(panel, dc, kMediaRow, 126, media, &y, width, background);
    DrawTextRow(panel, dc, kCopiesRow, 125, CopiesText(s->copies), &y, width, background);
    DrawTextRow(panel, dc, kQualityRow, QualityBitmap(s->qualityLevel), LoadText(QualityTextId(s->qualityLevel), 251),
                &y, width, background);
}

} // namespace

HINSTANCE PreviewInstance() { return gInstance; }

void SetPreviewInstance(HINSTANCE instance) { gInstance = instance; }

// Run on module detach for bitmaps whose row was not finished; clearing the handles makes a second
// call do nothing.
void DeletePanelBitmaps()
{
    for (HBITMAP& bitmap : gRowBitmaps) {
        if (bitmap)
            DeleteObject(bitmap);
        bitmap = nullptr;
    }
}

// Draws into an offscreen picture and copies it over in one go, so the half-drawn panel is not
// seen. A DC from the targets stays the caller's; only one obtained here by GetDC is released.
void DrawSummaryPanel(HWND panel, const CPreviewSettings* s, HWND fontWindow, const PREVIEWTARGETS* targets)
{
    const bool given = targets && targets->summary;
    const HDC target = given ? targets->summary->hDC : GetDC(panel);
    if (target) {
        CSMemBlock buffer;
        const OffscreenPicture picture(target, s->clientWidth, s->clientHeight);
        if (picture.Valid() && buffer.Allocate(kPanelTextBytes, 0, __FILE__, __LINE__) == 0) {
            const HDC dc = picture.Dc();
            // Declared after the picture, so it is destroyed first, while the picture's DC still
            // exists.
            const SelectedObject font(dc, PanelFont(fontWindow), true);
            // TextOutW fills behind the letters with this colour by default, so it has to match
            // the panel.
            SetBkColor(dc, s->background);
            FillBox(dc, {0, 0, s->clientWidth, s->clientHeight}, s->background);
            DrawRows(panel, dc, s);
            picture.CopyTo(target);
        }
    }
    if (!given && target)
        ReleaseDC(panel, target);
}

// Uses the icon with id 123 from the module's picture table, and draws nothing if it cannot be
// loaded.
void DrawPreviewIcon(HWND /*item*/, HDC dc)
{
    const HICON icon = LoadIconW(gInstance, MAKEINTRESOURCEW(123));
    if (!icon)
        return;
    DrawIcon(dc, 0, 0, icon);
    DestroyIcon(icon);
}
