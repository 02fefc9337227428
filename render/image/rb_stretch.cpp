// RBStretchDIBits: a stretched DIB transfer. The image road stores the source rows each band
// needs, unscaled, as image records; the scaling road computes the destination pixels here
// and stores them as bitmap strips blitted 1:1.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "render/bitmap/bitmap_object.h"
#include "render/buffer/rb_geometry.h"
#include "render/image/dib_view.h"
#include "render/image/image_object.h"
#include "render/image/rb_stretch.h"
#include "render/image/rgb_reducer.h"
#include "render/image/scale_mapper.h"
#include "render/rb_exports.h"
#include "render/rb_status.h"

namespace qx::render {
namespace {

struct Call {
    RBDEVICE* handle;
    RenderBuffer* buffer;
    const DRAWMODE* mode;
    BYTE rop3;
    RBRef brush;
    DWORD substituteBlack;
    KVRECT clip; // the page, intersected with the caller's clip
};

// Three bytes per entry in blue, green, red order, so users divide the size by 3 to count entries;
// a 24-bit DIB gives none. With substitution a pure black entry becomes 2, 2, 2, while 0, 0, 1
// stays as it is.
std::vector<BYTE> Palette(const DibView& dib, bool substituteBlack)
{
    std::vector<BYTE> palette;
    for (DWORD i = 0; i < dib.PaletteEntries(); ++i) {
        const RGBQUAD c = dib.Colour(i);
        const bool black = substituteBlack && c.rgbBlue == 0 && c.rgbGreen == 0 && c.rgbRed == 0;
        palette.push_back(black ? 2 : c.rgbBlue);
        palette.push_back(black ? 2 : c.rgbGreen);
        palette.push_back(black ? 2 : c.rgbRed);
    }
    return palette;
}

void Prepare(RBBand& band, const Call& call)
{
    if (call.mode != nullptr)
        band.SetColors(static_cast<BYTE>(call.mode->bkMode), call.mode->TextColor, call.mode->bkColor);
    else
        band.SetColors(2, 0x000000, 0xFFFFFF);
    band.SetRopBrush(call.rop3, call.brush);
}

// ---- Image road -----------------------------------------------------------------------------

struct ImageRoad {
    Call call;
    DibView dib;
    // source and dest keep the whole stretch, which fixes the scale; visible is the part of dest
    // inside the clip and visibleSource the source pixels it needs. On a turned page all four are
    // already turned.
    KVRECT source, dest, visible, visibleSource;
    std::vector<BYTE> palette;
    const void* bits;
    bool rotated;

    // Bytes of one stored row, without the DIB's own padding. Upright rows under 8 bits are copied
    // as whole bytes, so the count runs from the byte of the first pixel to that of the last: 1
    // bit, left 5, right 17 gives 16 / 8 - 5 / 8 + 1 = 3, although 12 packed pixels would fit in
    // 2.
    WORD StoredRowBytes() const
    {
        const int bitsPixel = dib.BitsPixel();
        const int left = visibleSource.left, right = visibleSource.right;
        if (rotated)
            return static_cast<WORD>((bitsPixel * (right - left) + 7) / 8);
        if (bitsPixel >= 8)
            return static_cast<WORD>(bitsPixel / 8 * (right - left));
        return static_cast<WORD>((bitsPixel * (right - 1)) / 8 - (bitsPixel * left) / 8 + 1);
    }

    // Writes the strip's rows top-down into the record. Upright rows are copied by the byte, with
    // any bits left of the first pixel; turned rows run along DIB columns and must be gathered
    // pixel by pixel.
    void Fill(RBImageObject& image, int top, int rows, WORD rowBytes)
    {
        // Data of this kind is not cut into rows: the whole source goes in, and top and rows are
        // not used.
        if (dib.Compression() == 19) {
            std::memcpy(image.Pixels(), bits, image.PixelBytes());
            return;
        }
        const int bitsPixel = dib.BitsPixel();
        for (int r = 0; r < rows; ++r) {
            BYTE* out = image.Pixels() + static_cast<size_t>(r) * rowBytes;
            if (!rotated) {
                const BYTE* row = dib.Row(top + r);
                std::memcpy(out, row + (bitsPixel * visibleSource.left) / 8, rowBytes);
                continue;
            }
            // The packing below ORs pixels into shared bytes, so they must start at zero. The
            // leftmost pixel takes the highest bits: at 1 bit, pixel 10 goes to byte 1, shifted by
            // 7 - 2 = 5.
            std::memset(out, 0, rowBytes);
            for (int u = visibleSource.left; u < visibleSource.right; ++u) {
                const DWORD value = dib.Sample(u, top + r);
                const int i = u - visibleSource.left;
                if (bitsPixel == 1)
                    out[i / 8] |= static_cast<BYTE>(value << (7 - i % 8));
                else if (bitsPixel == 4)
                    out[i / 2] |= static_cast<BYTE>(i % 2 == 0 ? value << 4 : value);
                else if (bitsPixel == 8)
                    out[i] = static_cast<BYTE>(value);
                else
                    out[3 * i] = static_cast<BYTE>(value), out[3 * i + 1] = static_cast<BYTE>(value >> 8),
                             out[3 * i + 2] = static_cast<BYTE>(value >> 16);
            }
        }
    }

    // One strip of source rows top..bottom (inclusive) in `band`; false on failure.
    bool Strip(RBBand& band, const ScaleMapper& rows, int top, int bottom, WORD rowBytes)
    {
        int first = std::max<int>({rows.DestFirst(static_cast<SHORT>(top)), band.FirstRow(), visible.top});
        const int last = std::min<int>({rows.DestLast(static_cast<SHORT>(bottom)), band.LastRow(), visible.bottom - 1});
        // When the height is reduced, several source rows feed one destination row, and a strip's
        // edge can fall inside such a group. Unless the first destination row starts exactly at
        // top, it is skipped and top moves to the start of the next one, so that the strip's two
        // rectangles begin together.
        if (rows.SourceFirst(static_cast<SHORT>(first)) != top && dest.bottom - dest.top < source.bottom - source.top) {
            ++first;
            top = rows.SourceFirst(static_cast<SHORT>(first));
        }
        // Nothing left after the trimming is not a failure: true lets Run go on with the next
        // strip.
        if (first > last || top > bottom)
            return true;
        const RBImageStrip strip{source,
                                 dest,
                                 {visibleSource.left, static_cast<SHORT>(top), visibleSource.right,
                                  static_cast<SHORT>(bottom + 1)},
                                 {visible.left, static_cast<SHORT>(first), visible.right, static_cast<SHORT>(last + 1)},
                                 call.substituteBlack,
                                 rowBytes,
                                 static_cast<WORD>(bottom - top + 1),
                                 static_cast<BYTE>(dib.Compression() == 19 ? 19 : dib.Compression()),
                                 static_cast<BYTE>(dib.BitsPixel()),
                                 static_cast<WORD>(palette.size() / 3),
                                 palette.data(),
                                 bits};
        auto image = RBImageObject::Create(strip, *call.buffer, rotated);
        if (image == nullptr || !image->HasRecord() || RBFailed(call.buffer->Dc()))
            return false;
        Fill(*image, top, bottom - top + 1, rowBytes);
        Prepare(band, call);
        // The draw must come before Release, which clears the record and would make Ref give 0.
        band.DrawImage(visible.left, static_cast<SHORT>(first), image->Ref());
        image->Release();
        return true;
    }

    // Works from the bottom band up, and inside a band from the last source row up. A failure
    // gives 0 even when earlier strips are already drawn.
    WORD Run()
    {
        const ScaleMapper rows(source.top, static_cast<SHORT>(source.bottom - source.top), dest.top,
                               static_cast<SHORT>(dest.bottom - dest.top));
        const WORD rowBytes = StoredRowBytes();
        const DWORD n = static_cast<DWORD>(palette.size() / 3);
        const int destRowBytes = (dib.BitsPixel() * (visible.right - visible.left) + 7) / 8;
        const int m = std::max(1, (source.right - source.left) < (dest.right - dest.left) ? destRowBytes : int{rowBytes});
        // The source rows that fit one record, reckoned with the destination's row size when the
        // width grows. An 8-bit DIB of 16 x 16 with 256 colours drawn at 32 x 32 gives (65528 -
        // 1116) / 32 = 2012.
        int perStrip = static_cast<int>((65528 - (4 * n + 92)) / m);
        const int sourceHeight = source.bottom - source.top, destHeight = dest.bottom - dest.top;
        // When the height grows, the limit is applied to destination rows and so scaled back to
        // source rows: 16 * 2012 / 32 = 1006.
        if (sourceHeight < destHeight)
            perStrip = sourceHeight * perStrip / destHeight;
        // At least one row per strip, since a step of 0 would keep the strip loop below from
        // ending.
        perStrip = std::max(perStrip, 1);
        RenderBuffer& buffer = *call.buffer;
        for (int b = RBBandOf(buffer, visible.bottom - 1); b >= RBBandOf(buffer, visible.top); --b) {
            RBBand* band = buffer.GetBand(static_cast<WORD>(b));
            if (band == nullptr || RBFailed(buffer.Dc()))
                return 0;
            // Each band takes the source rows its own part of the destination needs, so a row
            // stretched across a band boundary can be stored for both bands.
            const int firstSource = std::max<int>(rows.SourceFirst(static_cast<SHORT>(std::max<int>(band->FirstRow(), visible.top))), visibleSource.top);
            const int lastSource = std::min<int>(rows.SourceLast(static_cast<SHORT>(std::min<int>(band->LastRow(), visible.bottom - 1))), visibleSource.bottom - 1);
            // The topmost strip takes what is left: rows 0 to 24 in strips of 10 go as 15 to 24, 5
            // to 14 and 0 to 4.
            for (int bottom = lastSource; bottom >= firstSource; bottom -= perStrip)
                if (!Strip(*band, rows, std::max(firstSource, bottom - perStrip + 1), bottom, rowBytes))
                    return 0;
        }
        return static_cast<WORD>(visibleSource.bottom - visibleSource.top);
    }
};

// ---- Scaling road -------------------------------------------------------------------------------

struct ScalingRoad {
    Call call;
    DibView dib;
    KVRECT source, dest, visible;
    std::vector<BYTE> palette;
    std::vector<SourceBlock> columns;    // the source block of each visible column, worked out once
    std::optional<RgbReducer> reducer;   // 24 bits
    std::vector<const BYTE*> blockRows;  // 24 bits: the source rows of a destination row

    // Must run before the first Row call. It makes the column positions absolute by adding
    // source.left, and for 24 bits it builds the reducer, whose presence then steers Row.
    void MapColumns()
    {
        columns.resize(static_cast<size_t>(visible.right - visible.left));
        for (int x = visible.left; x < visible.right; ++x) {
            SourceBlock& column = columns[static_cast<size_t>(x - visible.left)];
            column = SourceBlockOf(x - dest.left, source.right - source.left, dest.right - dest.left);
            column.first += source.left;
        }
        if (dib.BitsPixel() != 24)
            return;
        reducer.emplace(columns, dib.RgbFrameStep());
        const int sourceHeight = source.bottom - source.top, destHeight = dest.bottom - dest.top;
        blockRows.reserve(static_cast<size_t>(sourceHeight / destHeight + 1));
    }

    // Computes destination row y into row r of the strip. With a reducer each pixel is the mean of
    // its block; a colour index takes the block's top left pixel instead, since a mean of indexes
    // would name an unrelated colour.
    void Row(RBBitmapObject& strip, int r, int y)
    {
        const SourceBlock rows = SourceBlockOf(y - dest.top, source.bottom - source.top, dest.bottom - dest.top);
        const int sy = rows.first + source.top;
        if (reducer) {
            blockRows.clear();
            for (int v = sy; v < sy + rows.count; ++v)
                blockRows.push_back(dib.RgbFrameRow(v));
            // A 24-bit row is stored as three plane rows, red, green, blue: at 4 bytes a plane
            // row, strip row 2 has red at 24, green at 28 and blue at 32.
            BYTE* const red = strip.Pixels() + static_cast<size_t>(r) * 3 * strip.RowBytes();
            reducer->Row(blockRows, {red, red + strip.RowBytes(), red + 2 * strip.RowBytes()});
            return;
        }
        BYTE* out = strip.Pixels() + r * strip.RowBytes();
        for (size_t i = 0; i < columns.size(); ++i) {
            const auto value = static_cast<BYTE>(dib.Sample(columns[i].first, sy));
            if (dib.BitsPixel() == 8)
                out[i] = value;
            else
                out[i / 2] |= static_cast<BYTE>(i % 2 == 0 ? value << 4 : value);
        }
    }

    WORD Run()
    {
        RenderBuffer& buffer = *call.buffer;
        const int bitsPixel = dib.BitsPixel() == 24 ? 8 : dib.BitsPixel();
        const int planes = dib.BitsPixel() == 24 ? 3 : 1;
        const WORD n = static_cast<WORD>(palette.size() / 3);
        const DWORD rowBytes = std::max<DWORD>(1, RPLBitmapRowBytes(bitsPixel, visible.right - visible.left, 0));
        const int perStrip = std::max<int>(1, static_cast<int>((kRPLMaxRecord - RPLBitmapPixelOffset(n)) / (rowBytes * planes)));
        MapColumns();
        for (int bottom = visible.bottom - 1; bottom >= visible.top;) {
            RBBand* band = buffer.GetBand(RBBandOf(buffer, bottom));
            if (band == nullptr || RBFailed(buffer.Dc()))
                return 0;
            // A strip never crosses into the band above. With bottom 150, a band starting at row
            // 128 and 10 rows a strip, top is 141, then 131, then 128, and the next round fetches
            // another band.
            const int top = std::max({int{band->FirstRow()}, int{visible.top}, bottom - perStrip + 1});
            auto strip = RBBitmapObject::Create(0, static_cast<BYTE>(bitsPixel), static_cast<BYTE>(planes), visible.left,
                                                static_cast<SHORT>(top), visible.right, static_cast<SHORT>(bottom + 1), n,
                                                palette.data(), buffer, false);
            if (strip == nullptr || !strip->HasRecord())
                return 0;
            for (int y = bottom; y >= top; --y)
                Row(*strip, y - top, y);
            Prepare(*band, call);
            band->BltBitmap(visible.left, static_cast<SHORT>(top), strip->Ref(), 1);
            strip->Release();
            bottom = top - 1;
        }
        // The answer counts source rows, from the first one used by the top visible row to the
        // last one used by the bottom row, not the destination rows written.
        const ScaleMapper rows(source.top, static_cast<SHORT>(source.bottom - source.top), dest.top,
                               static_cast<SHORT>(dest.bottom - dest.top));
        return static_cast<WORD>(rows.SourceLast(static_cast<SHORT>(visible.bottom - 1)) + 1 -
                                 rows.SourceFirst(visible.top));
    }
};

// The source rows a call draws, counted in the DIB's own orientation.
WORD SourceRowsDrawn(const KVRECT& source, const KVRECT& dest, const KVRECT& visible)
{
    const KVRECT drawn = ScaleMapper::VisibleSource(source, dest, visible);
    return static_cast<WORD>(drawn.bottom - drawn.top);
}

// A road on a turned page counts the rows of the turned source, which are the DIB's columns;
// the caller is answered in the DIB's rows whatever the page's orientation.
WORD Drawn(WORD roadResult, bool rotated, WORD uprightRows)
{
    // A 0 from the road means failure and is passed on, so a turned page cannot report rows for a
    // stretch that failed.
    return rotated && roadResult != 0 ? uprightRows : roadResult;
}

} // namespace

// Moves each source edge in proportion to the cut of its destination edge, with the sizes taken
// before any cut so that all sides use one scale. Source 0 to 27 on dest 10 to 30, clipped to 14
// to 26, loses 4 * 27 / 20 = 5 at each side and becomes 5 to 22. After -1 the rectangles may be
// partly changed and must not be used.
int RBClipStretch(const KVRECT* clip, KVRECT& dest, KVRECT& source)
{
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    // No clip or an empty destination counts as nothing cut; the test also keeps the divisions
    // below from dividing by zero.
    if (clip == nullptr || dw == 0 || dh == 0)
        return 0;
    int sides = 0;
    if (dest.left < clip->left) {
        source.left = static_cast<SHORT>(source.left + (clip->left - dest.left) * sw / dw);
        dest.left = clip->left;
        sides |= 1;
    } else if (dest.left >= clip->right) {
        return -1;
    }
    if (dest.top < clip->top) {
        source.top = static_cast<SHORT>(source.top + (clip->top - dest.top) * sh / dh);
        dest.top = clip->top;
        sides |= 2;
    } else if (dest.top >= clip->bottom) {
        return -1;
    }
    if (dest.right >= clip->right) {
        source.right = static_cast<SHORT>(source.right - (dest.right - clip->right) * sw / dw);
        dest.right = clip->right;
        sides |= 4;
    } else if (dest.right < clip->left) {
        return -1;
    }
    if (dest.bottom >= clip->bottom) {
        source.bottom = static_cast<SHORT>(source.bottom - (dest.bottom - clip->bottom) * sh / dh);
        dest.bottom = clip->bottom;
        sides |= 8;
    } else if (dest.bottom < clip->top) {
        return -1;
    }
    return sides;
}

// Checks the call, limits it to the page, picks a road and runs it. Rectangles are cut and source
// rows counted in the caller's orientation first; only then is everything turned for a rotated
// page. Each refusal or failure answers 0.
WORD RBStretch(const RBStretchArgs& a)
{
    DeviceContext* dc = nullptr;
    Call call{};
    if (a.setOrGet != 0 || RBSelectTarget(a.handle, a.dc, &dc, &call.buffer) < 0 || RBFailed(dc) ||
        !call.buffer->Usable())
        return 0;
    const PAGESTUFFtag& page = call.buffer->Page();
    const bool rotated = page.bRotated != 0;
    const KVRECT whole{0, 0, page.sWidth, static_cast<SHORT>(page.wRows)};
    call.clip = whole;
    if (a.clip != nullptr && !RBIntersect(whole, *a.clip, call.clip))
        return 0;
    call.handle = a.handle;
    call.mode = a.drawMode;
    call.rop3 = static_cast<BYTE>(a.rop >> 16);
    call.substituteBlack = static_cast<DWORD>(a.substituteBlack);
    auto* brush = static_cast<RBPhysBrush*>(a.brush);
    if (brush != nullptr && brush->record.brush.wStyle != kBrushHollow)
        call.brush = call.buffer->PutBrush(*brush);

    // Opened unturned so that the source can be checked and cut in the DIB's own rows and columns;
    // each road opens its own view in the page's orientation.
    DibView dib;
    if (!dib.Open(a.info, a.bits, false) || a.destWidth == 0 || a.destHeight == 0 || a.srcWidth == 0 ||
        a.srcHeight == 0)
        return 0;
    // A source reaching past the DIB is cut, but the destination keeps its size: srcX 10 and
    // srcWidth 100 on a DIB 50 wide give 10 to 50, stretched over the full destWidth.
    KVRECT source{static_cast<SHORT>(a.srcX), static_cast<SHORT>(a.srcY),
                  static_cast<SHORT>(std::min<int>(a.srcX + a.srcWidth, dib.DibWidth())),
                  static_cast<SHORT>(std::min<int>(a.srcY + a.srcHeight, dib.DibHeight()))};
    KVRECT dest{a.destX, a.destY, static_cast<SHORT>(a.destX + a.destWidth), static_cast<SHORT>(a.destY + a.destHeight)};
    if (source.left >= source.right || source.top >= source.bottom)
        return 0;
    const bool fix = (page.bListFlags & kRPLFlagStretchFix) != 0;
    const long destArea = long{a.destWidth} * a.destHeight, sourceArea = long{a.srcWidth} * a.srcHeight;
    // 1-bit and compressed DIBs go as images at any size. The others do so only when the
    // destination area is no smaller than the source and the page's flag is clear: 30 x 10 to 60 x
    // 20 is an image, to 15 x 5 it is scaled here.
    const bool imageRoad = dib.BitsPixel() == 1 || dib.Compression() != BI_RGB || (!fix && destArea >= sourceArea);
    if (!imageRoad) {
        ScalingRoad road{call, {}, source, dest, {}, Palette(dib, a.substituteBlack != 0), {}, {}, {}};
        // This road cuts source and dest alike, so it scales only what shows; the image road keeps
        // both whole and cuts only visible. The clip must come before the turn, as it is in the
        // caller's orientation.
        if (RBClipStretch(&call.clip, road.dest, road.source) < 0)
            return 0;
        road.visible = road.dest;
        const WORD uprightRows = SourceRowsDrawn(road.source, road.dest, road.visible);
        if (rotated) {
            road.source = RBTurnRect(road.source, dib.DibHeight());
            road.dest = road.visible = RBTurnRect(road.dest, page.wRows);
        }
        road.dib.Open(a.info, a.bits, rotated);
        return Drawn(road.Run(), rotated, uprightRows);
    }
    if (dib.Compression() != BI_RGB && dib.Compression() != BI_RLE8 && dib.Compression() != BI_RLE4 &&
        dib.Compression() != 19)
        return 0;
    ImageRoad road{call, {}, source, dest, {}, {}, Palette(dib, a.substituteBlack != 0), a.bits, rotated};
    if (!RBIntersect(call.clip, dest, road.visible))
        return 0;
    const WORD uprightRows = SourceRowsDrawn(source, dest, road.visible);
    if (rotated) {
        road.source = RBTurnRect(source, dib.DibHeight());
        road.dest = RBTurnRect(dest, page.wRows);
        road.visible = RBTurnRect(road.visible, page.wRows);
    }
    // Follows the turns because StoredRowBytes, Fill and Run read it in the frame seen.
    road.visibleSource = ScaleMapper::VisibleSource(road.source, road.dest, road.visible);
    if (!road.dib.Open(a.info, a.bits, rotated))
        return 0;
    return Drawn(road.Run(), rotated, uprightRows);
}

} // namespace qx::render

using namespace qx::render;

// The C entry point. No exception may leave it, so one thrown below, such as a vector running out
// of memory, is recorded as kRBFault and answered with 0, like the other failures.
extern "C" WORD RBStretchDIBits(RBDEVICE* handle, DeviceContext* dc, INT setOrGet, SHORT destX, SHORT destY,
                                WORD destWidth, WORD destHeight, WORD srcX, WORD srcY, WORD srcWidth, WORD srcHeight,
                                const void* bits, const BITMAPINFO* info, INT* /*conversion*/, DWORD rop, void* brush,
                                const DRAWMODE* drawMode, const KVRECT* clip, INT /*unused1*/, void* /*unused2*/,
                                INT substituteBlack)
{
    try {
        return RBStretch({handle, dc, setOrGet, destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight,
                          bits, info, rop, brush, drawMode, clip, substituteBlack});
    } catch (...) {
        RBSetError(dc, kRBFault);
        return 0;
    }
}
