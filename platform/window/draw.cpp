// Drawing into device contexts: pixels, blits with their raster operations and the colour
// and monochrome conversions, shapes, lines, focus rectangles, bitmaps and icons.
#include "platform/window/blit.h"
#include "platform/window/dib_pixels.h"

#include "platform/module/resource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace qx::window {

// Builds the result from the operation's truth table: bit number 4p + 2s + d of rop tells what a
// result bit is where the pattern, source and target bits are p, s and d. Each set bit adds the
// term that holds for just that combination. In 0xCC bits 2, 3, 6 and 7 are set, the four with s =
// 1, so the result is the source.
COLORREF Rop3(BYTE rop, COLORREF p, COLORREF s, COLORREF d)
{
    COLORREF result = 0;
    for (int index = 0; index < 8; ++index) {
        if (!((rop >> index) & 1))
            continue;
        const COLORREF pp = (index & 4) ? p : ~p;
        const COLORREF ss = (index & 2) ? s : ~s;
        const COLORREF dd = (index & 1) ? d : ~d;
        result |= pp & ss & dd;
    }
    // The complements set the top byte, so it is cut off to leave a plain 24-bit colour.
    return result & 0xFFFFFF;
}

COLORREF BrushColour(const Dc& dc)
{
    const GdiObject* brush = Object(dc.state.brush);
    const COLORREF colour = brush ? brush->colour : 0xFFFFFF;
    return dc.canvas && dc.canvas->mono ? ToMono(colour) : colour;
}

// Lines up the table entries with s = 1 against their twins with s = 0; if any pair differs, the
// source matters. 0xF0 gives 0x30 on both sides and needs no source, while 0xCC gives 0x33 against
// 0x00.
bool UsesSource(BYTE rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }

// The same comparison for the target, whose twins sit one bit apart: 0x55 gives 0x00 against 0x55
// and reads the target, 0xCC gives 0x44 twice and does not.
bool UsesTarget(BYTE rop) { return ((rop >> 1) & 0x55) != (rop & 0x55); }

namespace {

bool BrushIsHollow(const Dc& dc)
{
    const GdiObject* brush = Object(dc.state.brush);
    return !brush || brush->hollow;
}

const GdiObject* Pen(const Dc& dc) { return Object(dc.state.pen); }

// The source pixel as the target takes it.
COLORREF ConvertSource(const Dc& target, const Dc& source, COLORREF pixel)
{
    const bool targetMono = target.canvas->mono;
    if (source.canvas->mono && !targetMono)
        return pixel ? target.state.bkColour : target.state.textColour;
    if (!source.canvas->mono && targetMono)
        return pixel == source.state.bkColour ? 0xFFFFFF : 0;
    return pixel;
}

// A plain copy between canvases of plain pixels of one kind takes each pixel as it is stored.
bool CopiesStoredPixels(const Dc& target, const Dc& source, DWORD rop)
{
    // DIB-backed canvases are left out because Blit reads them through At rather than Row, and
    // mixed kinds because they need ConvertSource. The caller must have checked source.canvas.
    return rop == SRCCOPY && target.canvas && !target.canvas->dib && !source.canvas->dib &&
           target.canvas->mono == source.canvas->mono;
}

void CopyStoredPixels(Dc& target, RECT to, const Canvas& source, const BlitSource& from)
{
    const BlitGrid grid(target, to, from, true);
    // An empty grid has to leave here, since columns.front() below needs at least one column.
    if (grid.Empty())
        return;
    Canvas& canvas = *target.canvas;
    const std::span<const int> columns = grid.SourceColumns();
    // Unscaled, the columns run on one by one: each row copies as one run of the source's row.
    const bool unscaled = !from.mirrorX && from.width == to.right - to.left;
    const int first = columns.front();
    // Trims the run to columns that exist in the source. With first = -3, ten columns and a source
    // 5 wide, runStart is 3 and runEnd is min(10, 8) = 8, so source pixels 0 to 4 land in columns
    // 3 to 7 and the other target pixels keep their colour.
    const int runStart = std::max(0, -first);
    const int runEnd = std::min(static_cast<int>(columns.size()), source.width - first);
    const auto stored = [](COLORREF pixel) { return pixel & 0xFFFFFF; };
    for (LONG y = grid.top; y < grid.bottom; ++y) {
        // Looked up for each row even when the columns are unscaled, because the height may still
        // be stretched.
        const int py = grid.SourceRow(y);
        if (py < 0 || py >= source.height)
            continue;
        const COLORREF* in = source.Row(py);
        COLORREF* out = canvas.Row(y) + grid.left;
        if (unscaled) {
            if (runStart < runEnd)
                std::transform(in + first + runStart, in + first + runEnd, out + runStart, stored);
            continue;
        }
        for (size_t i = 0; i < columns.size(); ++i)
            if (const int px = columns[i]; px >= 0 && px < source.width)
                out[i] = stored(in[px]);
    }
}

// The shared path of StretchBlt, BitBlt and PatBlt, with the target rectangle and the source
// origin already in device coordinates. The source may be null for operations that do not read it.
void Blit(Dc& target, RECT to, const Dc* source, int sx, int sy, int sw, int sh, DWORD rop)
{
    if (UsesSource(static_cast<BYTE>((rop >> 16) & 0xFF)) && (!source || !source->canvas))
        return;
    // A device context stretches in its stretch mode; the two line-keeping modes join pixels.
    const int mode = target.state.stretchMode;
    // Shrinking in one direction is enough to join pixels. PatBlt passes a source size of 0 by 0,
    // which does not count as shrinking.
    const bool shrinks = sw > to.right - to.left || sh > to.bottom - to.top;
    const StretchJoin join = !shrinks               ? StretchJoin::Nearest
                             : mode == BLACKONWHITE ? StretchJoin::And
                             : mode == WHITEONBLACK ? StretchJoin::Or
                                                    : StretchJoin::Nearest;
    // Joining rules this way out, as CopyStoredPixels takes one source pixel for each target pixel
    // and cannot combine several.
    if (join == StretchJoin::Nearest && source && source->canvas && CopiesStoredPixels(target, *source, rop))
        return CopyStoredPixels(target, to, *source->canvas, {sx, sy, sw, sh});
    BlitFrom(
        target, to, {sx, sy, sw, sh}, rop,
        [&](int py) {
            const Canvas& from = *source->canvas;
            const bool inside = py >= 0 && py < from.height;
            const COLORREF* line = inside && !from.dib ? from.Row(py) : nullptr;
            // The row's values are captured by copy because this inner function is called after
            // the outer one has returned. Positions outside the source give no colour.
            return [&, inside, line, py](int px) -> std::optional<COLORREF> {
                if (!inside || px < 0 || px >= from.width)
                    return std::nullopt;
                return ConvertSource(target, *source, line ? line[px] : from.At(px, py));
            };
        },
        join);
}

RECT DeviceRect(const Dc& dc, int left, int top, int right, int bottom)
{
    const POINT a = ToDevice(dc, left, top);
    const POINT b = ToDevice(dc, right, bottom);
    // Sorted after mapping, so a rectangle given backwards, or an axis turned by the mapping,
    // still yields ordered sides. Device corners (10, 5) and (2, 9) become {2, 5, 10, 9}.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Steps from a to b in integers, where error, the sum of dx and the negated dy, decides which axis
// moves next. From (0, 0) to (3, 1) it starts at 3 - 1 = 2 and the points are (0, 0), (1, 0), (2,
// 1) and (3, 1), the last plotted only with lastPixel.
void Line(Dc& dc, POINT a, POINT b, COLORREF colour, int style, bool lastPixel)
{
    const int dx = std::abs(b.x - a.x);
    const int dy = -std::abs(b.y - a.y);
    const int stepX = a.x < b.x ? 1 : -1;
    const int stepY = a.y < b.y ? 1 : -1;
    int error = dx + dy;
    int count = 0;
    for (POINT p = a;; ++count) {
        const bool end = p.x == b.x && p.y == b.y;
        if (end && !lastPixel)
            break;
        // A dotted line plots every second step, beginning with the first; other styles come out
        // solid.
        if (style != PS_DOT || count % 2 == 0)
            PlotDevice(dc, p.x, p.y, colour);
        if (end)
            break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p.x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            p.y += stepY;
        }
    }
}

void StrokeWithPen(Dc& dc, POINT a, POINT b)
{
    const GdiObject* pen = Pen(dc);
    if (!pen || pen->penStyle == PS_NULL)
        return;
    // A wider pen repeats the line, moved one pixel right and down each time. The end pixel is
    // left out, so that in a chain of strokes the next one draws it.
    for (int w = 0; w < pen->penWidth; ++w)
        Line(dc, {a.x + w, a.y + w}, {b.x + w, b.y + w}, pen->colour, pen->penStyle, false);
}

// Even-odd scan fill of a polygon in device coordinates.
void FillPolygon(Dc& dc, const std::vector<POINT>& points, COLORREF colour)
{
    if (points.size() < 3)
        return;
    LONG top = points[0].y, bottom = points[0].y;
    for (const POINT& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    std::vector<int> crossings;
    for (LONG y = top; y < bottom; ++y) {
        crossings.clear();
        // Scanning through the middle of the row keeps the line off the integer corners. A level
        // edge therefore cannot cross it, so b.y - a.y is not zero below, and a closed outline
        // gives an even number of crossings.
        const double scan = y + 0.5;
        for (size_t i = 0; i < points.size(); ++i) {
            const POINT& a = points[i];
            const POINT& b = points[(i + 1) % points.size()];
            if ((a.y <= scan) == (b.y <= scan))
                continue;
            const double x = a.x + (scan - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
            crossings.push_back(static_cast<int>(std::lround(x)));
        }
        std::sort(crossings.begin(), crossings.end());
        // Fills from the first crossing to the second, the third to the fourth and so on. A square
        // from (0, 0) to (4, 4) crosses at 0 and 4 in rows 0 to 3, so columns 0 to 3 are filled.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            FillDevice(dc, {crossings[i], y, crossings[i + 1], y + 1}, colour);
    }
}

// A packed device-independent bitmap as a canvas; null when the bytes are not one.
std::shared_ptr<Canvas> DecodeDib(const BYTE* bytes, size_t size)
{
    if (!bytes || size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    // The size field also places the colour table, so it must cover the fields read here and stay
    // within the bytes.
    if (header.biSize < sizeof header || header.biSize > size)
        return nullptr;
    const size_t colours = DibPixels::ColourCount(header);
    const size_t bitsOffset = header.biSize + colours * sizeof(RGBQUAD);
    // Checked before the subtraction below, which is unsigned and would wrap to a huge length.
    if (bitsOffset > size)
        return nullptr;
    const auto dib = DibPixels::Open(header, reinterpret_cast<const RGBQUAD*>(bytes + header.biSize), colours,
                                     bytes + bitsOffset, size - bitsOffset, 4096);
    if (!dib)
        return nullptr;
    auto canvas = std::make_shared<Canvas>(dib->Width(), dib->Height(), false, 0);
    for (int y = 0; y < dib->Height(); ++y) {
        const BYTE* line = dib->Line(y);
        COLORREF* out = canvas->Row(y);
        for (int x = 0; x < dib->Width(); ++x)
            if (const auto colour = dib->At(line, x))
                out[x] = *colour;
    }
    return canvas;
}

std::shared_ptr<Canvas> ResourceDib(HINSTANCE instance, LPCWSTR name, LPCWSTR type)
{
    const HRSRC found = FindResourceW(instance, name, type);
    if (!found)
        return nullptr;
    const HGLOBAL loaded = LoadResource(instance, found);
    return DecodeDib(static_cast<const BYTE*>(LockResource(loaded)), SizeofResource(instance, found));
}

// The system's own icons: a disc in the icon's colour.
std::shared_ptr<Canvas> SystemIcon(WORD id)
{
    // A COLORREF holds red in its low byte, so this is a dark yellow, kept for ids without a case
    // of their own.
    COLORREF colour = 0x00C0C0;
    if (id == 32513)
        colour = 0x0000FF; // IDI_HAND
    else if (id == 32514 || id == 32516)
        colour = 0xFF0000; // IDI_QUESTION, IDI_ASTERISK
    auto canvas = std::make_shared<Canvas>(32, 32, false, kIconTransparent);
    // The centre at 15.5 lies between the two middle pixels, which makes the disc symmetrical. In
    // row 15 pixel 0 gives 240.5, above 225, and is left out; pixel 1 gives 210.5 and is coloured.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) <= 15 * 15)
                canvas->Put(x, y, colour);
    return canvas;
}

} // namespace

} // namespace qx::window

using namespace qx::window;

extern "C" {

COLORREF SetPixel(HDC handle, int x, int y, COLORREF colour)
{
    Dc* dc = DcOf(handle);
    if (!dc)
        return CLR_INVALID;
    const POINT p = ToDevice(*dc, x, y);
    PlotDevice(*dc, p.x, p.y, colour);
    return colour;
}

COLORREF GetPixel(HDC handle, int x, int y)
{
    const Dc* dc = DcOf(handle);
    if (!dc || !dc->canvas)
        return CLR_INVALID;
    const POINT p = ToDevice(*dc, x, y);
    const RECT area = DrawArea(*dc);
    if (p.x < area.left || p.y < area.top || p.x >= area.right || p.y >= area.bottom)
        return CLR_INVALID;
    return dc->canvas->At(p.x, p.y);
}

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop)
{
    return StretchBlt(target, x, y, width, height, source, sx, sy, width, height, rop);
}

BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                DWORD rop)
{
    Dc* to = DcOf(target);
    const Dc* from = source ? DcOf(source) : nullptr;
    // Having no source is allowed, for operations that do not read one, but a source handle that
    // names no device context fails the call.
    if (!to || (source && !from))
        return FALSE;
    if (width < 0 || height < 0 || sw < 0 || sh < 0)
        return FALSE; // mirrored blits are not used by the dialogs
    const RECT rect = DeviceRect(*to, x, y, x + width, y + height);
    POINT s{sx, sy};
    if (from)
        s = ToDevice(*from, sx, sy);
    Blit(*to, rect, from, s.x, s.y, sw, sh, rop);
    return TRUE;
}

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop)
{
    Dc* dc = DcOf(handle);
    if (!dc)
        return FALSE;
    Blit(*dc, DeviceRect(*dc, x, y, x + width, y + height), nullptr, 0, 0, 0, 0, rop);
    return TRUE;
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brush)
{
    Dc* dc = DcOf(handle);
    const GdiObject* b = Object(brush);
    if (!dc || !rect || !b)
        return 0;
    if (!b->hollow)
        FillDevice(*dc, DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom), b->colour);
    return 1;
}

int FrameRect(HDC handle, const RECT* rect, HBRUSH brush)
{
    Dc* dc = DcOf(handle);
    const GdiObject* b = Object(brush);
    if (!dc || !rect || !b)
        return 0;
    const RECT r = DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
    FillDevice(*dc, {r.left, r.top, r.right, r.top + 1}, b->colour);
    FillDevice(*dc, {r.left, r.bottom - 1, r.right, r.bottom}, b->colour);
    FillDevice(*dc, {r.left, r.top, r.left + 1, r.bottom}, b->colour);
    FillDevice(*dc, {r.right - 1, r.top, r.right, r.bottom}, b->colour);
    return 1;
}

BOOL InvertRect(HDC handle, const RECT* rect)
{
    return rect ? PatBlt(handle, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT)
                : FALSE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom)
{
    Dc* dc = DcOf(handle);
    if (!dc)
        return FALSE;
    const RECT r = DeviceRect(*dc, left, top, right, bottom);
    if (!BrushIsHollow(*dc))
        FillDevice(*dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, BrushColour(*dc));
    // The strokes run round the frame head to tail, each leaving its last pixel to the next. For a
    // 4 by 3 rectangle a one-pixel pen plots 3, 2, 3 and 2 pixels, the 10 of the border.
    StrokeWithPen(*dc, {r.left, r.top}, {r.right - 1, r.top});
    StrokeWithPen(*dc, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1});
    StrokeWithPen(*dc, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1});
    StrokeWithPen(*dc, {r.left, r.bottom - 1}, {r.left, r.top});
    return TRUE;
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom)
{
    Dc* dc = DcOf(handle);
    if (!dc)
        return FALSE;
    const RECT r = DeviceRect(*dc, left, top, right, bottom);
    // The last pixel is right - 1, hence the - 1 in the centre but not in the radii. For a box
    // from 0 to 10 the centre is 4.5 and the radius 5, so column 0 adds 0.9 * 0.9 = 0.81 and can
    // be inside.
    const double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
    const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    if (rx <= 0 || ry <= 0)
        return TRUE;
    const GdiObject* pen = Pen(*dc);
    for (LONG y = r.top; y < r.bottom; ++y) {
        for (LONG x = r.left; x < r.right; ++x) {
            const double d = ((x - cx) / rx) * ((x - cx) / rx) + ((y - cy) / ry) * ((y - cy) / ry);
            if (d > 1.0)
                continue;
            // Near the rim d changes by about 2 / radius per pixel, so this picks a ring about one
            // pixel wide: with both radii 5 it is d above 0.6. Without a visible pen the ring is
            // treated like the inside.
            const bool edge = d > (1.0 - 2.0 / std::min(rx, ry));
            if (edge && pen && pen->penStyle != PS_NULL)
                PlotDevice(*dc, x, y, pen->colour);
            else if (!BrushIsHollow(*dc))
                PlotDevice(*dc, x, y, BrushColour(*dc));
        }
    }
    return TRUE;
}

BOOL Polygon(HDC handle, const POINT* points, int count)
{
    Dc* dc = DcOf(handle);
    if (!dc || !points || count < 2)
        return FALSE;
    std::vector<POINT> device;
    for (int i = 0; i < count; ++i)
        device.push_back(ToDevice(*dc, points[i].x, points[i].y));
    // Filled before it is outlined, so the pen's pixels stay on top. Two points enclose no area,
    // and then only the strokes are drawn.
    if (!BrushIsHollow(*dc))
        FillPolygon(*dc, device, BrushColour(*dc));
    for (size_t i = 0; i < device.size(); ++i)
        StrokeWithPen(*dc, device[i], device[(i + 1) % device.size()]);
    return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, int count)
{
    Dc* dc = DcOf(handle);
    if (!dc || !points || count < 2)
        return FALSE;
    for (int i = 0; i + 1 < count; ++i)
        StrokeWithPen(*dc, ToDevice(*dc, points[i].x, points[i].y), ToDevice(*dc, points[i + 1].x, points[i + 1].y));
    return TRUE;
}

BOOL MoveToEx(HDC handle, int x, int y, POINT* previous)
{
    Dc* dc = DcOf(handle);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->state.position;
    // Kept in logical coordinates; LineTo maps it when it draws, so a mapping changed in between
    // applies to both ends.
    dc->state.position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC handle, int x, int y)
{
    Dc* dc = DcOf(handle);
    if (!dc)
        return FALSE;
    StrokeWithPen(*dc, ToDevice(*dc, dc->state.position.x, dc->state.position.y), ToDevice(*dc, x, y));
    // The new position is the point the stroke left out, so the next LineTo begins by drawing it.
    dc->state.position = {x, y};
    return TRUE;
}

BOOL DrawFocusRect(HDC handle, const RECT* rect)
{
    Dc* dc = DcOf(handle);
    if (!dc || !rect || !dc->canvas)
        return FALSE;
    // A dotted frame drawn by inverting, so a second call removes it.
    const RECT r = DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
    const RECT area = DrawArea(*dc);
    // Dots are chosen by the parity of the device coordinates, not by the distance from a corner,
    // so a repeated call meets the same pixels.
    auto flip = [&](LONG x, LONG y) {
        if (x >= area.left && x < area.right && y >= area.top && y < area.bottom && ((x + y) % 2 == 0))
            dc->canvas->Put(x, y, ~dc->canvas->At(x, y) & 0xFFFFFF);
    };
    for (LONG x = r.left; x < r.right; ++x) {
        flip(x, r.top);
        // In a rectangle one row high top and bottom coincide, and flipping both would cancel out.
        if (r.bottom - 1 > r.top)
            flip(x, r.bottom - 1);
    }
    // Leaves out the corner rows, already flipped above; a second flip would undo them.
    for (LONG y = r.top + 1; y < r.bottom - 1; ++y) {
        flip(r.left, y);
        if (r.right - 1 > r.left)
            flip(r.right - 1, y);
    }
    return TRUE;
}

BOOL DrawIcon(HDC handle, int x, int y, HICON icon)
{
    Dc* dc = DcOf(handle);
    // An icon handle is a bitmap handle under another type, as LoadIconW makes it, so the bitmap
    // lookup finds its canvas.
    const auto canvas = BitmapCanvas(reinterpret_cast<HBITMAP>(icon));
    if (!dc || !canvas)
        return FALSE;
    const POINT at = ToDevice(*dc, x, y);
    for (int row = 0; row < canvas->height; ++row)
        for (int column = 0; column < canvas->width; ++column)
            if (const COLORREF c = canvas->At(column, row); c != kIconTransparent)
                PlotDevice(*dc, at.x + column, at.y + row, c);
    return TRUE;
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
    auto canvas = ResourceDib(instance, name, RT_BITMAP);
    return canvas ? NewBitmap(std::move(canvas)) : nullptr;
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    std::shared_ptr<Canvas> canvas;
    // Without an instance a numeric name asks for a system icon, and SystemIcon answers every
    // number with a disc. Otherwise the name is looked up among the instance's resources.
    if (!instance && IS_INTRESOURCE(name))
        canvas = SystemIcon(static_cast<WORD>(reinterpret_cast<uintptr_t>(name)));
    else
        canvas = ResourceDib(instance, name, RT_ICON);
    return canvas ? reinterpret_cast<HICON>(NewBitmap(std::move(canvas))) : nullptr;
}

BOOL DestroyIcon(HICON icon) { return DeleteObject(reinterpret_cast<HGDIOBJ>(icon)); }

} // extern "C"
