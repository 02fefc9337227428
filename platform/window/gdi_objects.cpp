// Drawing objects and device contexts: brushes, pens, fonts, bitmaps, regions, palettes,
// system colours and the state a DC keeps.
#include "platform/window/gdi_impl.h"
#include "platform/window/window_impl.h"

#include "platform/gdi/font.h"
#include "platform/win/last_error.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace qx::window {
namespace {

// Keeps the drawing objects and device contexts behind number handles and carries out the calls
// that create, select, query and delete them. A call looks its handle up through Object or DcOf,
// which yield null for an unknown one, and then works on the state found. The lookups lock the
// tables just for the search and return a plain pointer, good until the entry is deleted. The
// registry's lock is not recursive: code that holds it must not call Object, DcOf or NewObject. A
// memory DC gets its canvas from the bitmap selected into it, and the fill and plot helpers clip
// to DrawArea before they touch pixels.
struct Registry {
    std::mutex lock;
    std::map<uintptr_t, std::unique_ptr<GdiObject>> objects;
    std::map<uintptr_t, std::unique_ptr<Dc>> dcs;
    uintptr_t next = 0x20010;
};

Registry& TheRegistry()
{
    // Left allocated for good, so handles still work while other static objects are destroyed at
    // exit.
    static Registry* registry = new Registry;
    return *registry;
}

// The classic system colours.
constexpr COLORREF kSysColours[] = {
    0xC8D0D4, 0x808000, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF,
    0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4, 0x808080, 0x808080, 0x000000, 0xC8D0D4,
    0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000, 0xE1FFFF,
};

// The table is filled once, on the first call, and not changed afterwards, so the lookup needs no
// lock. Key -1 holds the one-pixel bitmap of fresh memory DCs. An index without an entry gives
// null.
HGDIOBJ StockObject(int index)
{
    static std::map<int, HGDIOBJ>* stock = [] {
        auto* objects = new std::map<int, HGDIOBJ>;
        auto brush = [](COLORREF colour, bool hollow) {
            auto o = std::make_unique<GdiObject>(ObjectKind::Brush);
            o->colour = colour;
            o->hollow = hollow;
            // Set before the object is registered: the mark keeps DeleteObject from erasing it and
            // GetGuiResources from counting it.
            o->stock = true;
            return NewObject(std::move(o));
        };
        auto pen = [](COLORREF colour, int style) {
            auto o = std::make_unique<GdiObject>(ObjectKind::Pen);
            o->colour = colour;
            o->penStyle = style;
            o->stock = true;
            return NewObject(std::move(o));
        };
        (*objects)[WHITE_BRUSH] = brush(0xFFFFFF, false);
        (*objects)[LTGRAY_BRUSH] = brush(0xC0C0C0, false);
        (*objects)[GRAY_BRUSH] = brush(0x808080, false);
        (*objects)[DKGRAY_BRUSH] = brush(0x404040, false);
        (*objects)[BLACK_BRUSH] = brush(0, false);
        (*objects)[NULL_BRUSH] = brush(0, true);
        (*objects)[WHITE_PEN] = pen(0xFFFFFF, PS_SOLID);
        (*objects)[BLACK_PEN] = pen(0, PS_SOLID);
        (*objects)[NULL_PEN] = pen(0, PS_NULL);
        for (int font : {SYSTEM_FONT, DEFAULT_GUI_FONT}) {
            auto o = std::make_unique<GdiObject>(ObjectKind::Font);
            // A negative height asks for the character height in pixels, without the internal
            // leading.
            o->font.lfHeight = -11;
            o->font.lfWeight = font == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
            std::u16string_view face = u"MS Shell Dlg";
            // The copy brings no terminator; the rest of the name is already zero because the
            // object's LOGFONTW starts out zeroed.
            std::copy(face.begin(), face.end(), o->font.lfFaceName);
            o->stock = true;
            (*objects)[font] = NewObject(std::move(o));
        }
        auto bitmap = std::make_unique<GdiObject>(ObjectKind::Bitmap);
        // Monochrome, so a bitmap made compatible with a fresh memory DC is monochrome too.
        bitmap->bitmap = std::make_shared<Canvas>(1, 1, true, 0xFFFFFF);
        bitmap->stock = true;
        (*objects)[-1] = NewObject(std::move(bitmap));
        return objects;
    }();
    const auto it = stock->find(index);
    return it == stock->end() ? nullptr : it->second;
}

// Makes the brush on first use and hands out the same handle from then on. An index outside the
// colour table gives a black brush, since GetSysColor returns 0 for it.
HBRUSH SysColourBrush(int index)
{
    static std::map<int, HGDIOBJ>* brushes = new std::map<int, HGDIOBJ>;
    // Guards the cache, not the registry. NewObject takes the registry's lock inside this one, so
    // the two must not be taken in the opposite order, and the caller must not already hold
    // GdiLock.
    std::lock_guard guard(GdiLock());
    auto& brush = (*brushes)[index];
    if (!brush) {
        auto o = std::make_unique<GdiObject>(ObjectKind::Brush);
        o->colour = GetSysColor(index);
        o->stock = true;
        brush = NewObject(std::move(o));
    }
    return reinterpret_cast<HBRUSH>(brush);
}

} // namespace

// Negative sizes become 0. The pixel count uses the members, not the arguments; they are declared
// before the pixels and so are already clamped.
Canvas::Canvas(int w, int h, bool isMono, COLORREF fill)
    : width(std::max(w, 0)), height(std::max(h, 0)), mono(isMono),
      pixels(static_cast<size_t>(width) * static_cast<size_t>(height), isMono ? ToMono(fill) : fill)
{
}

// Checks no bounds: the caller must have clipped the run, as FillDevice does.
void Canvas::Fill(int x, int y, int count, COLORREF colour)
{
    if (dib) {
        for (int i = 0; i < count; ++i)
            dib->Put(x + i, y, height, colour);
        return;
    }
    std::fill_n(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x), count,
                Stored(colour));
}

// The leftmost pixel of a mask byte is its high bit. With maskX 10 the first bit tested is 0x20 of
// byte 1, as 10 >> 3 is 1 and 0x80 >> 2 is 0x20.
void Canvas::PutMask(int x, int y, const BYTE* mask, int maskX, int count, COLORREF colour)
{
    if (count <= 0)
        return;
    if (dib) {
        dib->PutMask(x, y, height, mask, maskX, count, colour);
        return;
    }
    COLORREF* line = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    // Converted once ahead of the loop, as the colour is the same along the run.
    const COLORREF stored = Stored(colour);
    for (int i = 0; i < count; ++i, ++maskX)
        if ((mask[maskX >> 3] & (0x80 >> (maskX & 7))) != 0)
            line[i] = stored;
}

COLORREF ToMono(COLORREF colour)
{
    const unsigned sum = GetRValue(colour) + GetGValue(colour) + GetBValue(colour);
    // White from an average of 128 per channel on: 0x808080 sums to 384 and turns white, pure red
    // sums to 255 and turns black.
    return sum >= 3 * 128 ? 0xFFFFFF : 0;
}

std::mutex& GdiLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// The pointer outlives the lock, so it must not be kept across a DeleteObject of the same handle.
// A null handle is not found, as numbering starts above it.
GdiObject* Object(const void* handle)
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    const auto it = r.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == r.objects.end() ? nullptr : it->second.get();
}

Dc* DcOf(HDC dc)
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    const auto it = r.dcs.find(reinterpret_cast<uintptr_t>(dc));
    return it == r.dcs.end() ? nullptr : it->second.get();
}

HDC NewDc(std::unique_ptr<Dc> dc)
{
    // Fetched before the lock is taken: the first StockObject call registers the stock objects
    // through NewObject, which needs the same lock and would wait on itself.
    dc->state.brush = reinterpret_cast<HBRUSH>(StockObject(WHITE_BRUSH));
    dc->state.pen = reinterpret_cast<HPEN>(StockObject(BLACK_PEN));
    dc->state.font = reinterpret_cast<HFONT>(StockObject(SYSTEM_FONT));
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    // Objects and DCs draw from one counter, so a DC and an object do not share a value, and a
    // deleted handle is not given out again by the next creation.
    const uintptr_t value = r.next;
    r.next += 4;
    r.dcs[value] = std::move(dc);
    return reinterpret_cast<HDC>(value);
}

void FreeDc(HDC handle)
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    const auto it = r.dcs.find(reinterpret_cast<uintptr_t>(handle));
    if (it == r.dcs.end())
        return;
    // Releases the selected bitmap, which could otherwise neither be deleted nor selected
    // elsewhere. The table is searched directly because the lock Object would take is already
    // held.
    if (auto bitmap = r.objects.find(reinterpret_cast<uintptr_t>(it->second->state.bitmap));
        bitmap != r.objects.end() && !bitmap->second->stock)
        bitmap->second->selectedInto = nullptr;
    r.dcs.erase(it);
}

HGDIOBJ NewObject(std::unique_ptr<GdiObject> object)
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    const uintptr_t value = r.next;
    r.next += 4;
    r.objects[value] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(value);
}

HBITMAP NewBitmap(std::shared_ptr<Canvas> canvas)
{
    auto o = std::make_unique<GdiObject>(ObjectKind::Bitmap);
    o->bitmap = std::move(canvas);
    return reinterpret_cast<HBITMAP>(NewObject(std::move(o)));
}

// Sharing ownership lets the caller go on using the pixels after the bitmap's handle is deleted.
// Handles of other kinds give null.
std::shared_ptr<Canvas> BitmapCanvas(HBITMAP bitmap)
{
    GdiObject* o = Object(bitmap);
    return o && o->kind == ObjectKind::Bitmap ? o->bitmap : nullptr;
}

// With window origin 4, viewport origin 20 and DC origin 100, logical x 10 becomes 10 - 4 + 20 +
// 100 = 126. The world transform takes no part here.
POINT ToDevice(const Dc& dc, int x, int y)
{
    return {x - dc.state.windowOrigin.x + dc.state.viewportOrigin.x + dc.origin.x,
            y - dc.state.windowOrigin.y + dc.state.viewportOrigin.y + dc.origin.y};
}

// Bounds, clip and canvas intersected, in canvas coordinates. Where they do not meet the result is
// turned inside out, such as left 150 and right 100, so callers have to test left < right and top
// < bottom.
RECT DrawArea(const Dc& dc)
{
    RECT area = dc.bounds;
    if (dc.state.hasClip) {
        const RECT& c = dc.state.clip;
        area = {std::max(area.left, c.left), std::max(area.top, c.top), std::min(area.right, c.right),
                std::min(area.bottom, c.bottom)};
    }
    // Canvas::Fill writes without a check of its own; this limit is what keeps FillDevice inside
    // the pixels.
    if (dc.canvas) {
        area.left = std::max<LONG>(area.left, 0);
        area.top = std::max<LONG>(area.top, 0);
        area.right = std::min<LONG>(area.right, dc.canvas->width);
        area.bottom = std::min<LONG>(area.bottom, dc.canvas->height);
    }
    return area;
}

void FillDevice(Dc& dc, RECT rect, COLORREF colour)
{
    if (!dc.canvas)
        return;
    const RECT area = DrawArea(dc);
    const LONG left = std::max(rect.left, area.left);
    const LONG right = std::min(rect.right, area.right);
    // The test of left against right in the loop condition keeps a negative count from reaching
    // Fill.
    for (LONG y = std::max(rect.top, area.top); y < std::min(rect.bottom, area.bottom) && left < right; ++y)
        dc.canvas->Fill(left, y, right - left, colour);
}

void PlotDevice(Dc& dc, int x, int y, COLORREF colour)
{
    if (!dc.canvas)
        return;
    const RECT area = DrawArea(dc);
    if (x >= area.left && x < area.right && y >= area.top && y < area.bottom)
        dc.canvas->Put(x, y, colour);
}

} // namespace qx::window

using namespace qx::window;

extern "C" {

DWORD GetSysColor(int index)
{
    return index >= 0 && index < static_cast<int>(std::size(kSysColours)) ? kSysColours[index] : 0;
}

HBRUSH GetSysColorBrush(int index) { return SysColourBrush(index); }

// Negative indices are refused so that the internal bitmap under -1 is not handed out as a stock
// object.
HGDIOBJ GetStockObject(int index) { return index >= 0 ? StockObject(index) : nullptr; }

HDC CreateCompatibleDC(HDC)
{
    auto dc = std::make_unique<Dc>();
    // Has to be set before the selection below, because SelectObject refuses a bitmap for a DC
    // that is not a memory DC.
    dc->memory = true;
    const HDC handle = NewDc(std::move(dc));
    // Gives the DC a one-pixel canvas and a bitmap handle, which the caller's first bitmap
    // selection returns and can later put back.
    SelectObject(handle, StockObject(-1));
    return handle;
}

BOOL DeleteDC(HDC dc)
{
    if (!DcOf(dc))
        return FALSE;
    FreeDc(dc);
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    const Dc* state = DcOf(dc);
    if (!state || width < 0 || height < 0)
        return nullptr;
    // Follows the bitmap now selected in the DC: a fresh memory DC yields a monochrome bitmap, and
    // so does any DC without colour. A DC with no canvas yields a colour one.
    const bool mono = state->canvas && state->canvas->mono;
    return NewBitmap(std::make_shared<Canvas>(width, height, mono, 0));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (width < 0 || height < 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32 && bitsPerPixel != 24))
        return nullptr;
    const bool mono = bitsPerPixel == 1;
    auto canvas = std::make_shared<Canvas>(width, height, mono, 0);
    if (bits) {
        const auto* bytes = static_cast<const BYTE*>(bits);
        // Rows are padded to 16 bits. A monochrome row of 17 pixels takes 4 bytes; a 24-bit row of
        // 3 pixels has 9 bytes and takes 10.
        const size_t stride = mono ? ((static_cast<size_t>(width) + 15) / 16) * 2
                                   : ((static_cast<size_t>(width) * bitsPerPixel / 8 + 1) / 2) * 2;
        for (int y = 0; y < height; ++y) {
            // Row 0 is the top row, unlike in a DIB section, whose rows run bottom-up.
            const BYTE* row = bytes + static_cast<size_t>(y) * stride;
            for (int x = 0; x < width; ++x) {
                if (mono) {
                    canvas->Put(x, y, (row[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFF : 0);
                } else {
                    const BYTE* p = row + static_cast<size_t>(x) * bitsPerPixel / 8;
                    // The source bytes lie in the order blue, green, red; a fourth byte at 32 bits
                    // is ignored.
                    canvas->Put(x, y, RGB(p[2], p[1], p[0]));
                }
            }
        }
    }
    return NewBitmap(std::move(canvas));
}

HBITMAP CreateBitmapIndirect(const BITMAP* bitmap)
{
    // The row length in bmWidthBytes is not used; CreateBitmap works it out from the width and
    // depth.
    return bitmap ? CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel,
                                 bitmap->bmBits)
                  : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    auto o = std::make_unique<GdiObject>(ObjectKind::Brush);
    // The top byte of a COLORREF is no part of the colour, so it is dropped before colours are
    // stored or compared.
    o->colour = colour & 0xFFFFFF;
    return reinterpret_cast<HBRUSH>(NewObject(std::move(o)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush)
        return nullptr;
    auto o = std::make_unique<GdiObject>(ObjectKind::Brush);
    o->colour = brush->lbColor & 0xFFFFFF;
    o->hollow = brush->lbStyle == 1; // BS_NULL
    return reinterpret_cast<HBRUSH>(NewObject(std::move(o)));
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    auto o = std::make_unique<GdiObject>(ObjectKind::Pen);
    o->penStyle = style;
    // Width 0 asks for the thinnest pen, which is one pixel.
    o->penWidth = std::max(width, 1);
    o->colour = colour & 0xFFFFFF;
    return reinterpret_cast<HPEN>(NewObject(std::move(o)));
}

HFONT CreateFontIndirectW(const LOGFONTW* font)
{
    if (!font)
        return nullptr;
    auto o = std::make_unique<GdiObject>(ObjectKind::Font);
    o->font = *font;
    return reinterpret_cast<HFONT>(NewObject(std::move(o)));
}

// Returns the handle that was selected before, for the caller to put back later. Null means an
// unknown handle or a refused selection, and the DC then stays as it was.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object)
{
    Dc* dc = DcOf(handle);
    GdiObject* o = Object(object);
    if (!dc || !o)
        return nullptr;
    DcState& s = dc->state;
    switch (o->kind) {
    case ObjectKind::Brush:
        return reinterpret_cast<HGDIOBJ>(std::exchange(s.brush, reinterpret_cast<HBRUSH>(object)));
    case ObjectKind::Pen:
        return reinterpret_cast<HGDIOBJ>(std::exchange(s.pen, reinterpret_cast<HPEN>(object)));
    case ObjectKind::Font:
        return reinterpret_cast<HGDIOBJ>(std::exchange(s.font, reinterpret_cast<HFONT>(object)));
    case ObjectKind::Bitmap: {
        // The stock bitmap stands in every memory DC that has no bitmap of its own.
        if (!dc->memory || (!o->stock && o->selectedInto && o->selectedInto != handle))
            return nullptr;
        // The stock bitmap is shared by the memory DCs of every thread and never marked.
        if (GdiObject* old = Object(s.bitmap); old != nullptr && !old->stock)
            old->selectedInto = nullptr;
        // Marked after the old bitmap's mark is cleared: when the same bitmap is selected again,
        // the opposite order would leave it unmarked while in use.
        if (!o->stock)
            o->selectedInto = handle;
        // The DC shares the canvas, and its drawing bounds become the bitmap's size. A clip set
        // earlier stays in force.
        dc->canvas = o->bitmap;
        dc->bounds = {0, 0, o->bitmap->width, o->bitmap->height};
        return reinterpret_cast<HGDIOBJ>(std::exchange(s.bitmap, reinterpret_cast<HBITMAP>(object)));
    }
    case ObjectKind::Region:
        // For a region the result is the clip's region code, not a previous handle.
        return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(SelectClipRgn(handle, reinterpret_cast<HRGN>(object))));
    case ObjectKind::Palette:
        return nullptr;
    }
    return nullptr;
}

DWORD GetGuiResources(HANDLE /*process*/, DWORD flags)
{
    if (flags != GR_GDIOBJECTS)
        return 0;
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    // Stock objects are left out, among them the cached system colour brushes, so the count goes
    // back to its start once a caller has deleted what it made.
    const auto owned = std::count_if(r.objects.begin(), r.objects.end(), [](const auto& entry) { return !entry.second->stock; });
    return static_cast<DWORD>(owned + r.dcs.size());
}

BOOL DeleteObject(HGDIOBJ handle)
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    const auto it = r.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == r.objects.end())
        return FALSE;
    // Reports success without erasing, so code that deletes whatever brush it was given does no
    // harm to the shared ones.
    if (it->second->stock)
        return TRUE;
    // A bitmap selected into a DC is not deleted, as on the system.
    if (it->second->selectedInto)
        return FALSE;
    r.objects.erase(it);
    return TRUE;
}

// Returns the size of the structure for the object's kind even when nothing is copied, so a null
// buffer serves to ask for it. A buffer that is too small is left untouched; pens, regions and
// palettes give 0.
int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer)
{
    GdiObject* o = Object(handle);
    if (!o)
        return 0;
    switch (o->kind) {
    case ObjectKind::Font:
        if (buffer && size >= static_cast<int>(sizeof(LOGFONTW)))
            std::memcpy(buffer, &o->font, sizeof(LOGFONTW));
        return sizeof(LOGFONTW);
    case ObjectKind::Bitmap: {
        const Canvas& c = *o->bitmap;
        // Monochrome rows are rounded up to 16 bits, so width 17 reports 4 bytes. Colour bitmaps
        // report 32 bits whatever depth they were created with, and the pixel pointer is null.
        const BITMAP info{0, c.width, c.height, c.mono ? ((c.width + 15) / 16) * 2 : c.width * 4, 1,
                          static_cast<WORD>(c.mono ? 1 : 32), nullptr};
        if (buffer && size >= static_cast<int>(sizeof(BITMAP)))
            std::memcpy(buffer, &info, sizeof(BITMAP));
        return sizeof(BITMAP);
    }
    case ObjectKind::Brush: {
        // Style 1 is the hollow brush, the same value CreateBrushIndirect reads, so a queried
        // brush can be created again from the result.
        const LOGBRUSH info{o->hollow ? 1u : 0u, o->colour, 0};
        if (buffer && size >= static_cast<int>(sizeof(LOGBRUSH)))
            std::memcpy(buffer, &info, sizeof(LOGBRUSH));
        return sizeof(LOGBRUSH);
    }
    default:
        return 0;
    }
}

BOOL UnrealizeObject(HGDIOBJ object) { return Object(object) ? TRUE : FALSE; }

HGDIOBJ GetCurrentObject(HDC handle, UINT kind)
{
    const Dc* dc = DcOf(handle);
    if (!dc)
        return nullptr;
    switch (kind) {
    case 1: // OBJ_PEN
        return reinterpret_cast<HGDIOBJ>(dc->state.pen);
    case 2: // OBJ_BRUSH
        return reinterpret_cast<HGDIOBJ>(dc->state.brush);
    case 6: // OBJ_FONT
        return reinterpret_cast<HGDIOBJ>(dc->state.font);
    case 7: // OBJ_BITMAP
        return reinterpret_cast<HGDIOBJ>(dc->state.bitmap);
    default:
        return nullptr;
    }
}

COLORREF SetTextColor(HDC handle, COLORREF colour)
{
    Dc* dc = DcOf(handle);
    // Gives back the colour that was set before; CLR_INVALID lies outside the 24-bit range, so it
    // cannot be mistaken for one.
    return dc ? std::exchange(dc->state.textColour, colour & 0xFFFFFF) : CLR_INVALID;
}

COLORREF GetTextColor(HDC handle)
{
    const Dc* dc = DcOf(handle);
    return dc ? dc->state.textColour : CLR_INVALID;
}

COLORREF SetBkColor(HDC handle, COLORREF colour)
{
    Dc* dc = DcOf(handle);
    return dc ? std::exchange(dc->state.bkColour, colour & 0xFFFFFF) : CLR_INVALID;
}

COLORREF GetBkColor(HDC handle)
{
    const Dc* dc = DcOf(handle);
    return dc ? dc->state.bkColour : CLR_INVALID;
}

int SetBkMode(HDC handle, int mode)
{
    Dc* dc = DcOf(handle);
    // An unknown mode changes nothing and returns 0, as an unknown DC does.
    return dc && (mode == TRANSPARENT || mode == OPAQUE) ? std::exchange(dc->state.bkMode, mode) : 0;
}

BOOL SetBrushOrgEx(HDC handle, int x, int y, POINT* previous)
{
    Dc* dc = DcOf(handle);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->state.brushOrigin;
    dc->state.brushOrigin = {x, y};
    return TRUE;
}

// Logical units are pixels throughout, so MM_TEXT is the sole mode accepted and there is nothing
// to store.
int SetMapMode(HDC handle, int mode) { return DcOf(handle) && mode == MM_TEXT ? MM_TEXT : 0; }

BOOL SetViewportOrgEx(HDC handle, int x, int y, POINT* previous)
{
    Dc* dc = DcOf(handle);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->state.viewportOrigin;
    dc->state.viewportOrigin = {x, y};
    return TRUE;
}

BOOL SetWindowOrgEx(HDC handle, int x, int y, POINT* previous)
{
    Dc* dc = DcOf(handle);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->state.windowOrigin;
    dc->state.windowOrigin = {x, y};
    return TRUE;
}

int GetDeviceCaps(HDC handle, int index)
{
    const Dc* dc = DcOf(handle);
    // An unknown DC, or one without a canvas, is described as a colour display.
    const bool mono = dc && dc->canvas && dc->canvas->mono;
    switch (index) {
    case HORZRES:
        return 1024;
    case VERTRES:
        return 768;
    case BITSPIXEL:
        return mono ? 1 : 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // -1 says that there are too many colours for a colour table.
        return mono ? 2 : -1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
        return 0;
    default:
        return 0;
    }
}

int SaveDC(HDC handle)
{
    Dc* dc = DcOf(handle);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->state);
    // The level is counted from 1, and RestoreDC takes it in that form.
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int saved)
{
    Dc* dc = DcOf(handle);
    if (!dc || dc->saved.empty())
        return FALSE;
    // With three states saved, -1 gives index 2, the latest, and 1 gives index 0, the oldest. Both
    // 0 and -4 wrap round to a huge index, which the next check refuses.
    const size_t index = saved < 0 ? dc->saved.size() + static_cast<size_t>(saved) : static_cast<size_t>(saved) - 1;
    if (index >= dc->saved.size())
        return FALSE;
    // The bitmap stays as it is now: the canvas, the bounds and the bitmap's own mark are not part
    // of the saved state, and an older handle would no longer match them.
    const HBITMAP bitmap = dc->state.bitmap;
    dc->state = dc->saved[index];
    dc->state.bitmap = bitmap;
    // Drops the restored level and those saved after it, so a level can be restored once.
    dc->saved.resize(index);
    return TRUE;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto o = std::make_unique<GdiObject>(ObjectKind::Region);
    // Sorts the edges, so corners given in reverse order still make a proper rectangle.
    o->region = {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    return reinterpret_cast<HRGN>(NewObject(std::move(o)));
}

int SelectClipRgn(HDC handle, HRGN region)
{
    Dc* dc = DcOf(handle);
    if (!dc)
        return ERROR_REGION;
    if (!region) {
        // Without a region the clip is lifted, and drawing is limited by the bounds and canvas
        // alone.
        dc->state.hasClip = false;
        return SIMPLEREGION;
    }
    GdiObject* o = Object(reinterpret_cast<HGDIOBJ>(region));
    if (!o || o->kind != ObjectKind::Region)
        return ERROR_REGION;
    // Region coordinates are device coordinates of the DC.
    dc->state.clip = {o->region.left + dc->origin.x, o->region.top + dc->origin.y, o->region.right + dc->origin.x,
                      o->region.bottom + dc->origin.y};
    // The rectangle was copied, so the caller may delete the region right after selecting it.
    dc->state.hasClip = true;
    // The answer describes the area left to draw in, not the region: one lying wholly outside the
    // bitmap gives NULLREGION.
    const RECT area = DrawArea(*dc);
    return area.left < area.right && area.top < area.bottom ? SIMPLEREGION : NULLREGION;
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom)
{
    Dc* dc = DcOf(handle);
    if (!dc)
        return ERROR_REGION;
    // The corners are logical and go through the origins, whereas SelectClipRgn takes device
    // coordinates.
    const POINT a = ToDevice(*dc, left, top);
    const POINT b = ToDevice(*dc, right, bottom);
    RECT clip{a.x, a.y, b.x, b.y};
    // An existing clip can just shrink: 0 to 50 met with 30 to 80 leaves 30 to 50.
    if (dc->state.hasClip) {
        const RECT& c = dc->state.clip;
        clip = {std::max(clip.left, c.left), std::max(clip.top, c.top), std::min(clip.right, c.right),
                std::min(clip.bottom, c.bottom)};
    }
    dc->state.clip = clip;
    dc->state.hasClip = true;
    const RECT area = DrawArea(*dc);
    return area.left < area.right && area.top < area.bottom ? SIMPLEREGION : NULLREGION;
}

int GetClipBox(HDC handle, RECT* rect)
{
    const Dc* dc = DcOf(handle);
    if (!dc || !rect)
        return ERROR_REGION;
    const RECT area = DrawArea(*dc);
    // The place of logical (0, 0) on the canvas. Subtracting it turns canvas coordinates back into
    // logical ones: an area from 100 with the origin at 120 begins at -20.
    const POINT shift = ToDevice(*dc, 0, 0);
    *rect = {area.left - shift.x, area.top - shift.y, area.right - shift.x, area.bottom - shift.y};
    return area.left < area.right && area.top < area.bottom ? SIMPLEREGION : NULLREGION;
}

HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    // A palette without entries is refused, as is a null pointer.
    if (!palette || palette->palNumEntries == 0)
        return nullptr;
    auto o = std::make_unique<GdiObject>(ObjectKind::Palette);
    o->palette.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return reinterpret_cast<HPALETTE>(NewObject(std::move(o)));
}

HPALETTE SelectPalette(HDC handle, HPALETTE palette, BOOL)
{
    // A true-colour display has no palette to realize; the selection is only remembered.
    static thread_local HPALETTE selected = nullptr;
    // The handle serves as a check alone: the remembered palette belongs to the calling thread,
    // not to the DC, and the first selection in a thread returns null.
    if (!DcOf(handle))
        return nullptr;
    return std::exchange(selected, palette);
}

// No entries are remapped, hence 0 for a known DC; an unknown one gives the error value.
UINT RealizePalette(HDC handle) { return DcOf(handle) ? 0 : static_cast<UINT>(-1); }

} // extern "C"
