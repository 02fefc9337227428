// Painting: invalidation, WM_PAINT and its device contexts on the top-level window's picture,
// the frame and caption of top-level windows, and snapshots of a window with its children.
#include "platform/window/gdi_impl.h"
#include "platform/window/headless.h"
#include "platform/window/png_file.h"
#include "platform/window/window_impl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qx::window {
namespace {

// Moves a rectangle by (dx, dy) and keeps its size; the callers pass the negated top-level corner
// to turn screen coordinates into canvas coordinates.
RECT Offset(RECT r, LONG dx, LONG dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Disjoint inputs give an empty rectangle, never one of negative size: {0,0,10,10} with
// {20,0,30,10} first gives left 20 and right 10, then right is raised to 20, so the width is 0.
// Snapshot relies on this when it turns the result into a picture size.
RECT Intersect(RECT a, RECT b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// Gives the picture that a top-level window shares with its descendants, or null for an unknown
// handle. A change of window size replaces the canvas with a fresh one in the button face colour,
// and the old pixels are not carried over. A device context made earlier keeps the old canvas
// alive through its own shared pointer.
std::shared_ptr<Canvas> TopCanvas(HWND top)
{
    const auto window = Find(top);
    if (!window)
        return nullptr;
    std::lock_guard guard(TableLock());
    const int width = window->rect.right - window->rect.left;
    const int height = window->rect.bottom - window->rect.top;
    if (!window->canvas || window->canvas->width != width || window->canvas->height != height)
        window->canvas = std::make_shared<Canvas>(width, height, false, GetSysColor(COLOR_BTNFACE));
    return window->canvas;
}

// Makes a device context that draws straight onto the top-level canvas. With the top-level window
// at screen (100,100) and a child's client area at {130,150,180,170}, the origin is (30,50) and
// the bounds start as {30,50,80,70}. The caller owns the handle and must free it through
// ReleaseDC, or EndPaint after BeginPaint.
HDC DcOnWindow(HWND window, bool clientArea)
{
    const HWND top = TopLevelOf(window);
    auto canvas = TopCanvas(top);
    if (!canvas)
        return nullptr;
    const RECT topRect = WindowRectOnScreen(top);
    const RECT own = clientArea ? ClientRectOnScreen(window) : WindowRectOnScreen(window);
    RECT bounds = Offset(own, -topRect.left, -topRect.top);
    // Clips to the client area of each ancestor, up to and including the top-level window. For the
    // top-level window itself the loop does not run, so its whole-window context can still reach
    // the frame and caption.
    for (HWND up = window; up != top;) {
        up = GetParent(up);
        if (!up)
            break;
        bounds = Intersect(bounds, Offset(ClientRectOnScreen(up), -topRect.left, -topRect.top));
    }
    auto dc = std::make_unique<Dc>();
    dc->canvas = std::move(canvas);
    dc->window = window;
    // The origin stays at the unclipped corner, so drawing coordinates do not shift when an
    // ancestor cuts off the window's left or top part; only the bounds shrink.
    dc->origin = {own.left - topRect.left, own.top - topRect.top};
    dc->bounds = bounds;
    const HDC handle = NewDc(std::move(dc));
    SelectObject(handle, WindowFont(window));
    return handle;
}

// The dark lines are drawn last and so own the two shared corners: in a 10 by 10 rectangle at
// (0,0), pixels (9,0) and (0,9) are dark. Right and bottom are exclusive, hence the -1.
void Edge(HDC dc, RECT r, COLORREF topLeft, COLORREF bottomRight)
{
    HBRUSH light = CreateSolidBrush(topLeft);
    HBRUSH dark = CreateSolidBrush(bottomRight);
    RECT line{r.left, r.top, r.right, r.top + 1};
    FillRect(dc, &line, light);
    line = {r.left, r.top, r.left + 1, r.bottom};
    FillRect(dc, &line, light);
    line = {r.left, r.bottom - 1, r.right, r.bottom};
    FillRect(dc, &line, dark);
    line = {r.right - 1, r.top, r.right, r.bottom};
    FillRect(dc, &line, dark);
    DeleteObject(light);
    DeleteObject(dark);
}

// Leaves the context with a transparent background mode and black text, so a caller that draws
// more text afterwards has to set its own colour again.
void CaptionButton(HDC dc, RECT box, char16_t symbol)
{
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    Edge(dc, box, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0);
    const WCHAR text[2] = {symbol, 0};
    DrawTextW(dc, text, 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

} // namespace

// Marks the window and its whole subtree. The child list is copied under the lock and walked after
// it is released, because each recursive call takes the lock itself.
void MarkForPaint(HWND handle, bool erase)
{
    const auto window = Find(handle);
    if (!window)
        return;
    std::vector<HWND> children;
    {
        std::lock_guard guard(TableLock());
        window->needsPaint = true;
        // A pending erase is kept: a later call with erase false does not cancel it.
        window->needsErase = window->needsErase || erase;
        children = window->children;
    }
    for (HWND child : children)
        MarkForPaint(child, erase);
    if (Queue* queue = QueueOfThread(window->threadId))
        Wake(*queue);
}

// Returns the first match in AllWindows order and leaves its mark set, so the same window comes
// back until BeginPaint or PaintTree clears it. A hidden window keeps its mark and becomes
// eligible once its whole parent chain is visible.
HWND NextWindowToPaint(DWORD threadId)
{
    for (HWND handle : AllWindows()) {
        const auto window = Find(handle);
        if (window && window->threadId == threadId && window->needsPaint && !window->destroying &&
            IsVisibleChain(handle) && handle != GetDesktopWindow())
            return handle;
    }
    return nullptr;
}

// Paints synchronously, parent before children: they share one canvas, so a child painted first
// would be covered by its parent's background. Windows without a mark are skipped, but their
// children are still visited.
void PaintTree(HWND handle)
{
    const auto window = Find(handle);
    if (!window || !IsVisibleChain(handle))
        return;
    if (window->needsPaint) {
        SendMessageW(handle, WM_PAINT, 0, 0);
        // Also clears the mark for a window procedure that handles WM_PAINT without calling
        // BeginPaint; otherwise NextWindowToPaint would keep returning that window.
        window->needsPaint = false;
    }
    // Copied only after WM_PAINT, so children created by the handler are included, and handlers
    // further down may change the list during the walk.
    std::vector<HWND> children;
    {
        std::lock_guard guard(TableLock());
        children = window->children;
    }
    for (HWND child : children)
        PaintTree(child);
}

void DrawNonClient(HWND handle)
{
    const auto window = Find(handle);
    if (!window || (window->style & WS_CHILD))
        return;
    const int frame = FrameWidth(*window);
    const int caption = CaptionHeight(*window);
    if (!frame && !caption)
        return;
    const HDC dc = DcOnWindow(handle, false);
    const RECT whole{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    // Each pass draws a one-pixel ring further in: a frame of 3 on a 100 by 80 window gives
    // {0,0,100,80}, {1,1,99,79} and {2,2,98,78}. The edges below then draw over the outer rings,
    // so they must come second.
    for (int i = 0; i < frame; ++i) {
        const RECT ring{whole.left + i, whole.top + i, whole.right - i, whole.bottom - i};
        FrameRect(dc, &ring, GetSysColorBrush(COLOR_BTNFACE));
    }
    Edge(dc, whole, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    if (frame > 1)
        Edge(dc, {1, 1, whole.right - 1, whole.bottom - 1}, GetSysColor(COLOR_BTNHIGHLIGHT),
             GetSysColor(COLOR_BTNSHADOW));
    if (caption) {
        // With frame 4, caption 20 and width 200 the bar is {4,4,196,23}. The title then ends at
        // 156, the close box spans 178 to 194 and the help box 160 to 176, so the 40 pixels held
        // back keep the title clear of both buttons.
        RECT bar{frame, frame, whole.right - frame, frame + caption - 1};
        HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_ACTIVECAPTION));
        FillRect(dc, &bar, brush);
        DeleteObject(brush);
        LOGFONTW bold{};
        GetObjectW(GetStockObject(SYSTEM_FONT), sizeof bold, &bold);
        HFONT font = CreateFontIndirectW(&bold);
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        RECT title{bar.left + 4, bar.top, bar.right - 40, bar.bottom};
        DrawTextW(dc, window->text.c_str(), -1, &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // The font has to leave the context before it is deleted.
        SelectObject(dc, old);
        DeleteObject(font);
        RECT box{bar.right - 18, bar.top + 2, bar.right - 2, bar.bottom - 2};
        CaptionButton(dc, box, u'x');
        if (window->exStyle & WS_EX_CONTEXTHELP)
            CaptionButton(dc, {box.left - 18, box.top, box.left - 2, box.bottom}, u'?');
    }
    ReleaseDC(handle, dc);
}

// Repaints the whole top-level window, since a child's pixels exist only on that shared canvas.
// The result holds three bytes per pixel, in rows from the top, and is cropped where the window
// reaches past the canvas. It is an empty picture when there is no top-level window.
Picture Snapshot(HWND handle)
{
    Picture picture;
    const HWND top = TopLevelOf(handle);
    if (!IsWindow(top))
        return picture;
    MarkForPaint(top, true);
    PaintTree(top);
    // Fetched after painting, because a paint handler that resizes the window causes the canvas to
    // be replaced.
    const auto canvas = TopCanvas(top);
    const RECT topRect = WindowRectOnScreen(top);
    const RECT own = Offset(WindowRectOnScreen(handle), -topRect.left, -topRect.top);
    const RECT area = Intersect(own, {0, 0, canvas->width, canvas->height});
    picture.width = area.right - area.left;
    picture.height = area.bottom - area.top;
    picture.rgb.reserve(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3);
    for (LONG y = area.top; y < area.bottom; ++y) {
        for (LONG x = area.left; x < area.right; ++x) {
            const COLORREF c = canvas->At(x, y);
            picture.rgb.push_back(GetRValue(c));
            picture.rgb.push_back(GetGValue(c));
            picture.rgb.push_back(GetBValue(c));
        }
    }
    return picture;
}

Picture PictureOf(HDC dc, int width, int height)
{
    Picture picture{width, height, {}};
    picture.rgb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            picture.rgb.insert(picture.rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        }
    return picture;
}

// Each byte is xored in and then multiplied, so order matters. The size goes in first: a 2 by 3
// and a 3 by 2 picture with equal bytes feed different input.
uint64_t PictureHash(const Picture& picture)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    auto mix = [&](uint8_t byte) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    };
    // Takes the bytes by shifting, lowest first, so the hash does not depend on the machine's byte
    // order; a width of 300 gives 44, 1, 0, 0.
    for (int shift = 0; shift < 32; shift += 8) {
        mix(static_cast<uint8_t>(picture.width >> shift));
        mix(static_cast<uint8_t>(picture.height >> shift));
    }
    for (uint8_t byte : picture.rgb)
        mix(byte);
    return hash;
}

// Expects width * height * 3 bytes in rgb. An empty picture or a PngWriteError gives false; other
// exceptions pass through.
bool WritePng(const Picture& picture, const std::filesystem::path& path)
{
    if (picture.width <= 0 || picture.height <= 0)
        return false;
    const size_t rowBytes = static_cast<size_t>(picture.width) * 3;
    try {
        WritePngFile(path, static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height), 3,
                     [&](uint32_t y) { return picture.rgb.data() + y * rowBytes; }, PngPacking::Small);
    } catch (const PngWriteError&) {
        return false;
    }
    return true;
}

bool MatchesSnapshot(HWND window, const std::filesystem::path& base) { return MatchesPicture(Snapshot(window), base); }

// Compares hashes only; the .png is there for people to look at. When QX_UPDATE_SNAPSHOTS is set,
// even to nothing, it records the picture as the new reference and returns whether both files were
// written.
bool MatchesPicture(const Picture& picture, const std::filesystem::path& base)
{
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(PictureHash(picture)));
    auto withSuffix = [&](const char* suffix) { return std::filesystem::path(base.string() + suffix); };
    if (std::getenv("QX_UPDATE_SNAPSHOTS")) {
        std::FILE* file = std::fopen(withSuffix(".hash").c_str(), "w");
        const bool written = file && std::fputs(hex, file) >= 0;
        if (file)
            std::fclose(file);
        return written && WritePng(picture, withSuffix(".png"));
    }
    // Sixteen hex digits and the terminator fill the buffer exactly, so fgets stops before a
    // newline that follows them. A missing or empty file leaves an empty string, which matches no
    // hash.
    char stored[17] = {};
    if (std::FILE* file = std::fopen(withSuffix(".hash").c_str(), "r")) {
        if (!std::fgets(stored, sizeof stored, file))
            stored[0] = 0;
        std::fclose(file);
    }
    if (std::string_view(stored) == hex)
        return true;
    WritePng(picture, withSuffix(".new.png"));
    return false;
}

} // namespace qx::window

using namespace qx::window;

extern "C" {

// Without a window the context gets a private 1 by 1 canvas, so nothing drawn on it reaches a
// window.
HDC GetDC(HWND window)
{
    if (!window) {
        auto dc = std::make_unique<Dc>();
        dc->canvas = std::make_shared<Canvas>(1, 1, false, 0);
        dc->bounds = {0, 0, 1, 1};
        return NewDc(std::move(dc));
    }
    return IsWindow(window) ? DcOnWindow(window, true) : nullptr;
}

int ReleaseDC(HWND, HDC dc)
{
    if (!DcOf(dc))
        return 0;
    FreeDc(dc);
    return 1;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint)
{
    const auto window = Find(handle);
    if (!window || !paint)
        return nullptr;
    if (!(window->style & WS_CHILD))
        DrawNonClient(handle);
    const HDC dc = DcOnWindow(handle, true);
    const bool erase = window->needsErase;
    // Both marks are cleared before WM_ERASEBKGND is sent, so an invalidation made by that handler
    // survives and leads to another paint.
    window->needsPaint = false;
    window->needsErase = false;
    paint->hdc = dc;
    // fErase tells the caller to erase the background itself: it is set only if an erase was due
    // and the handler returned 0.
    paint->fErase = erase && !SendMessageW(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    GetClientRect(handle, &paint->rcPaint);
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint)
{
    if (!paint || !DcOf(paint->hdc))
        return FALSE;
    FreeDc(paint->hdc);
    return TRUE;
}

// The rectangle is ignored: the whole window and its descendants are marked, and BeginPaint
// accordingly reports the full client area.
BOOL InvalidateRect(HWND window, const RECT*, BOOL erase)
{
    if (!IsWindow(window))
        return FALSE;
    MarkForPaint(window, erase != FALSE);
    return TRUE;
}

BOOL UpdateWindow(HWND window)
{
    if (!IsWindow(window))
        return FALSE;
    PaintTree(window);
    return TRUE;
}

HWND WindowFromDC(HDC handle)
{
    const Dc* dc = DcOf(handle);
    return dc ? dc->window : nullptr;
}

} // extern "C"
