// RBBitBlt: a Win16-style block transfer from a memory bitmap. Raster operations without a
// source become rectangle fills; the others cut the source into strips, one or more per
// band, each stored as a bitmap record and blitted by a band op.
#include <algorithm>
#include <cstring>

#include "render/bitmap/bitmap_object.h"
#include "render/buffer/render_buffer.h"
#include "render/output/rb_draw_setup.h"
#include "render/rb_exports.h"
#include "render/rb_status.h"

namespace qx::render {
namespace {

// GDI ternary raster codes: bits 16 to 23 hold the operation itself, which RBBitBlt extracts for
// blits that do read a source.
constexpr DWORD kPatCopy = 0x00F00021;
constexpr DWORD kPatInvert = 0x005A0049;
constexpr DWORD kBlackness = 0x00000042;
constexpr DWORD kWhiteness = 0x00FF0062;
constexpr DWORD kDstInvert = 0x00550009;
// The GDI binary modes that give the same result in a rectangle fill.
constexpr WORD kRop2Copy = 13, kRop2Xor = 7, kRop2Invert = 6;

// State of one call, filled step by step by RBBitBlt. The right and bottom edges of dest are
// exclusive, srcX and srcY are source pixels that ClipToPage moves along with dest, and scale is
// at least 1. The palette has room for the two entries of a mono source and stays unused for a
// colour one.
struct Blit {
    RBDEVICE* handle;
    void* target;
    RenderBuffer* buffer;
    const BITMAP_DESC* source;
    KVRECT dest;   // clipped, page coordinates as drawn
    int srcX, srcY;
    WORD scale;
    BYTE rop3;
    RBRef brush;
    BYTE mode;
    DWORD foreground, background;
    BYTE palette[6];
    WORD paletteEntries;
};

// Draws dest through RBOutput as a rectangle given by two corners. The corners are already scaled
// and clipped, and the whole page serves as the clip rectangle.
WORD Fill(const Blit& blit, void* brush, const DRAWMODE& mode)
{
    const KVPOINT corners[2] = {{blit.dest.left, blit.dest.top}, {blit.dest.right, blit.dest.bottom}};
    const KVRECT page{0, 0, blit.buffer->Page().sWidth, static_cast<SHORT>(blit.buffer->Page().wRows)};
    return RBOutput(blit.handle, blit.target, kOutputRectangle, 2, corners, nullptr, brush, &mode, &page, nullptr,
                    nullptr, nullptr);
}

// Raster operations that need no source; -1 for any other.
int NoSourceBlit(const Blit& blit, DWORD rop, void* brush, const DRAWMODE* drawMode)
{
    if (rop == kPatCopy || rop == kPatInvert) {
        // Works on a copy, so the caller's draw mode keeps its own Rop2.
        DRAWMODE mode = drawMode != nullptr ? *drawMode : DRAWMODE{};
        mode.Rop2 = rop == kPatCopy ? kRop2Copy : kRop2Xor;
        Fill(blit, brush, mode);
        return 1;
    }
    if (rop != kBlackness && rop != kWhiteness && rop != kDstInvert)
        return -1;
    // Inverting the destination does not depend on the brush colour, so white serves for
    // kDstInvert as well as for kWhiteness.
    RPLLogBrush logical{kBrushSolid, rop == kBlackness ? 0x000000u : 0xFFFFFFu, 0, {}};
    RBPhysBrush solid{};
    if (RBRealizeObject(blit.handle, blit.target, 2, &logical, &solid, nullptr) == 0)
        return 0;
    DRAWMODE mode{};
    mode.bkMode = 2;
    mode.Rop2 = rop == kDstInvert ? kRop2Invert : kRop2Copy;
    const WORD result = Fill(blit, &solid, mode);
    return result != 0 && result != kOutputRefused ? 1 : 0;
}

// Copies `rows` source rows from `srcRow` into the strip.
void CopyRows(const Blit& blit, RBBitmapObject& strip, int srcRow, int rows, int width)
{
    const BITMAP_DESC& src = *blit.source;
    const DWORD planeStride = src.bmWidthBytes;
    const DWORD rowStride = planeStride * src.bmPlanes;
    const bool mono = src.bmBitsPixel == 1;
    const DWORD first = mono ? blit.srcX / 8 : blit.srcX;
    const DWORD bytes = mono ? (blit.srcX % 8 + width + 7) / 8 : width;
    for (int r = 0; r < rows; ++r)
        for (int plane = 0; plane < src.bmPlanes; ++plane) {
            const BYTE* from = src.bmBits + (srcRow + r) * rowStride + plane * planeStride + first;
            BYTE* to = strip.Pixels() + (r * strip.Planes() + plane) * strip.RowBytes();
            // The strip's row size caps the copy, so a row cannot run into the next plane.
            std::memcpy(to, from, std::min<DWORD>(bytes, strip.RowBytes()));
        }
}

// Walks dest from top to bottom and emits one strip per step, ending a step at the band's end or
// at the largest record. Returns 0 as soon as a band or a record cannot be had; strips already
// emitted stay in place.
int Strips(Blit& blit)
{
    RenderBuffer& buffer = *blit.buffer;
    const BITMAP_DESC& src = *blit.source;
    // Rounds up so that a source pixel cut by the page edge is still included: 5 page columns at
    // scale 2 need 3 source pixels.
    const int width = (blit.dest.right - blit.dest.left + blit.scale - 1) / blit.scale;
    const BYTE firstPixel = src.bmBitsPixel == 1 ? static_cast<BYTE>(blit.srcX % 8) : 0;
    const DWORD rowBytes = RPLBitmapRowBytes(src.bmBitsPixel, width, firstPixel) * src.bmPlanes;
    const DWORD header = RPLBitmapPixelOffset(blit.paletteEntries);
    // At least one row, so the loop always advances. If even a single row is too long for a
    // record, Create() yields no record and the blit ends with 0.
    const int maxRows = std::max<int>(1, rowBytes == 0 ? 1 : (kRPLMaxRecord - header) / rowBytes);
    int srcRow = blit.srcY;
    for (int row = blit.dest.top; row < blit.dest.bottom;) {
        RBBand* band = buffer.GetBand(static_cast<WORD>(row / buffer.Page().wBandHeight));
        if (band == nullptr || RBFailed(buffer.Dc()))
            return 0;
        const int bandEnd = std::min<int>(band->LastRow() + 1, blit.dest.bottom);
        // LastRow() is inclusive, hence the + 1 above. For a blit over rows 200 to 599 at scale 2
        // with bands of 256 rows, the steps are (56 + 1) / 2 = 28, then 128, then 44 source rows.
        const int rows = std::min(maxRows, (bandEnd - row + blit.scale - 1) / blit.scale);
        auto strip = RBBitmapObject::Create(firstPixel, src.bmBitsPixel, src.bmPlanes, blit.dest.left,
                                            static_cast<SHORT>(row), static_cast<SHORT>(blit.dest.left + width),
                                            static_cast<SHORT>(row + rows), blit.paletteEntries, blit.palette, buffer,
                                            false);
        if (strip == nullptr || !strip->HasRecord())
            return 0;
        // Pixels must be in place before BltBitmap, because an engine band draws from the record
        // at once.
        CopyRows(blit, *strip, srcRow, rows, width);
        band->SetColors(blit.mode, blit.foreground, blit.background);
        band->SetRopBrush(blit.rop3, blit.brush);
        band->BltBitmap(blit.dest.left, static_cast<SHORT>(row), strip->Ref(), blit.scale);
        // Comes after Ref() and the blit: it writes a page strip to the list and frees the memory,
        // which an engine band needed until now.
        strip->Release();
        srcRow += rows;
        row += rows * blit.scale;
    }
    return 1;
}

// The destination arrives in units of scale: position 5, 100 at scale 2 becomes page pixel 10,
// 200. Returns false when nothing remains, which covers a zero width or height too.
bool ClipToPage(Blit& blit, SHORT destX, SHORT destY, int width, int height)
{
    const PAGESTUFFtag& page = blit.buffer->Page();
    const int x0 = destX * blit.scale, y0 = destY * blit.scale;
    const int left = std::max(x0, 0), top = std::max(y0, 0);
    const int right = std::min<int>(x0 + width * blit.scale, page.sWidth);
    const int bottom = std::min<int>(y0 + height * blit.scale, page.wRows);
    if (left >= right || top >= bottom)
        return false;
    // Both values under the division are multiples of scale when the left or top edge is cut, so
    // it is exact: destX -3 at scale 2 gives x0 = -6 and skips 3 source pixels.
    blit.srcX += (left - x0) / blit.scale;
    blit.srcY += (top - y0) / blit.scale;
    blit.dest = {static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                 static_cast<SHORT>(bottom)};
    return true;
}

} // namespace
} // namespace qx::render

using namespace qx::render;

// Returns 1 when the blit is done or has nothing to draw, and 0 when it fails. The steps depend on
// each other: the target supplies the page size for clipping, and brush and colours must be ready
// before Strips() puts them into band ops.
extern "C" INT RBBitBlt(RBDEVICE* handle, void* target, SHORT destX, SHORT destY, BITMAP_DESC* source, WORD srcX,
                        WORD srcY, WORD width, WORD height, DWORD rop, void* brush, const DRAWMODE* drawMode,
                        WORD scale)
{
    try {
        DeviceContext* dc = nullptr;
        Blit blit{};
        if (RBSelectTarget(handle, target, &dc, &blit.buffer) < 0 || RBFailed(dc) || !blit.buffer->Usable())
            return 0;
        blit.handle = handle;
        blit.target = target;
        blit.source = source;
        blit.scale = scale == 0 ? 1 : scale;
        blit.srcX = srcX;
        blit.srcY = srcY;
        int w = width, h = height;
        if (source != nullptr) {
            // Limits the transfer to what the source holds: with a width of 100, srcX 90 and w 20,
            // only 10 columns remain. A start beyond the edge gives 0, which ClipToPage turns into
            // an empty blit.
            w = std::min<int>(w, std::max(0, source->bmWidth - srcX));
            h = std::min<int>(h, std::max(0, source->bmHeight - srcY));
        }
        if (!ClipToPage(blit, destX, destY, w, h))
            return 1;
        // Must precede the source check, since these operations are valid with a null source.
        if (const int done = NoSourceBlit(blit, rop, brush, drawMode); done >= 0)
            return done;
        if (source == nullptr || source->bmBits == nullptr ||
            !((source->bmPlanes == 1 && source->bmBitsPixel == 1) || (source->bmPlanes == 3 && source->bmBitsPixel == 8)))
            return 0;
        blit.rop3 = static_cast<BYTE>(rop >> 16);
        // Without a draw mode the blit is opaque, black on white.
        blit.mode = drawMode != nullptr ? static_cast<BYTE>(drawMode->bkMode) : 2;
        blit.foreground = drawMode != nullptr ? drawMode->TextColor : 0x000000;
        blit.background = drawMode != nullptr ? drawMode->bkColor : 0xFFFFFF;
        if (source->bmBitsPixel == 1) {
            // Entry 0 for 0 bits (text colour), entry 1 for 1 bits (background), blue first.
            const DWORD colours[2] = {blit.foreground, blit.background};
            // Colours hold red in the low byte, so text colour 0x0000FF becomes the palette bytes
            // 00 00 FF.
            for (int i = 0; i < 2; ++i) {
                blit.palette[3 * i] = static_cast<BYTE>(colours[i] >> 16);
                blit.palette[3 * i + 1] = static_cast<BYTE>(colours[i] >> 8);
                blit.palette[3 * i + 2] = static_cast<BYTE>(colours[i]);
            }
            blit.paletteEntries = 2;
        }
        auto* physical = static_cast<RBPhysBrush*>(brush);
        // With no brush or a hollow one the reference stays 0, meaning none. PutBrush runs before
        // any strip is made, so every band's ops can name the same reference.
        if (physical != nullptr && physical->record.brush.wStyle != kBrushHollow)
            blit.brush = blit.buffer->PutBrush(*physical);
        return Strips(blit);
    } catch (...) {
        RBSetError(handle != nullptr && handle->page != nullptr ? handle->page->Dc() : nullptr, kRBFault);
        return 0;
    }
}
