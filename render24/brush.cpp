/*
 * Builds the pattern memory of brushes and manages its lifetime. A pattern holds one byte per
 * pixel and plane, with the three planes of a row one after another. Hatches are drawn as a
 * one-bit cell and then expanded like a one-bit bitmap; colour bitmaps are expanded plane by
 * plane. A one-bit bitmap also leaves a copy of its bits with the brush, so that it can be redrawn
 * in other colours without the caller's bitmap. The blocks belong to the brush until ReleaseBrush
 * gives them back.
 */
#include "render24/brush.h"

#include <cstring>

#include "render24/band.h"
#include "render24/memory.h"
#include "render24/rop_rows.h"

namespace qx::render24 {
namespace {

// Pattern sides are stored as int16_t, and this is the largest value that fits.
constexpr int kMaxPatternSide = 32767;
constexpr int kMaxHatchSide = 32;

bool IsHatchSize(int height, int width)
{
    // The width is once or twice the height in each accepted size, so the line thickness k in
    // HatchBit is 1 or 2.
    return (height == 8 && (width == 8 || width == 16)) || (height == 16 && (width == 16 || width == 32)) ||
           (height == 32 && width == 32);
}

bool HatchBit(int hatch, int k, int width, int row, int column)
{
    // Each row of a diagonal covers k columns. With k = 2, row 1 of the falling line covers
    // columns 2 and 3; the rising line mirrors it, at columns 12 and 13 of 16.
    const bool falling = k * row <= column && column < k * row + k;
    const bool rising = k * row <= width - 1 - column && width - 1 - column < k * row + k;
    switch (hatch) {
    case 0: return row == 0;
    case 1: return column == 0;
    case 2: return falling;
    case 3: return rising;
    case 4: return row == 0 || column == 0;
    // HatchBits has refused indices outside 0 to 5, so this is hatch 5, both diagonals.
    default: return falling || rising;
    }
}

// pattern[(row × 3 + plane) × width + column] = pixelOf(row / yScale, column / xScale, plane).
template <class PixelOf>
void Expand(int width, int height, int xScale, int yScale, uint8_t* pattern, PixelOf pixelOf)
{
    // The scaled width is also the distance between planes. For 8 pixels at scale 2 it is 16, so
    // plane 2 of row 1 starts at (1 × 3 + 2) × 16 = 80.
    const size_t patternWidth = static_cast<size_t>(width) * xScale;
    for (int row = 0; row < height * yScale; ++row) {
        for (int k = 0; k < kPlanes; ++k) {
            uint8_t* out = pattern + (static_cast<size_t>(row) * kPlanes + k) * patternWidth;
            for (size_t column = 0; column < patternWidth; ++column)
                out[column] = pixelOf(row / yScale, static_cast<int>(column) / xScale, k);
        }
    }
}

bool BitAt(const uint8_t* row, int column)
{
    // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted down by 5.
    return ((row[column >> 3] >> (7 - (column & 7))) & 1) != 0;
}

uint8_t* MonoBits(RPMonoPattern* mono)
{
    // The bits follow the header in the same block, so freeing the header's pointer frees them
    // too.
    return reinterpret_cast<uint8_t*>(mono) + sizeof(RPMonoPattern);
}

// The kept copy of a one-bit pattern bitmap, in the colours of realization.
RPMonoPattern* KeepMonoCopy(DeviceContext* dc, const BITMAP_DESC& desc, uint32_t one, uint32_t zero)
{
    // Whole rows are copied with their padding, so the stored row width stays valid for the copy.
    const size_t rowBytes = desc.bmWidthBytes;
    auto* mono = reinterpret_cast<RPMonoPattern*>(
        AllocateBlock(dc, sizeof(RPMonoPattern) + rowBytes * desc.bmHeight, kMonoCopyLine));
    if (mono == nullptr)
        return nullptr;
    *mono = RPMonoPattern{one, zero, desc.bmWidth, desc.bmHeight, desc.bmWidthBytes};
    BITMAP_OBJ rows = AttachBitmap(&desc);
    for (int row = 0; row < desc.bmHeight; ++row, rows.NextRow())
        std::memcpy(MonoBits(mono) + row * rowBytes, rows.GetRow(0), rowBytes);
    return mono;
}

void ExpandPatternBitmap(const BITMAP_DESC& desc, int kind, int xScale, int yScale, uint32_t one, uint32_t zero,
                         uint8_t* pattern)
{
    const BITMAP_OBJ rows = AttachBitmap(&desc);
    // The planes of a row lie next to each other. With three planes of 4 bytes, row 2 plane 1
    // starts at 2 × 12 + 4 = 28.
    const size_t rowBytes = size_t{desc.bmPlanes} * desc.bmWidthBytes;
    const uint8_t* bits = rows.GetRow(0);
    auto plane = [&](int row, int k) { return bits + row * rowBytes + k * size_t{desc.bmWidthBytes}; };
    switch (kind) {
    case 24:
        Expand(desc.bmWidth, desc.bmHeight, xScale, yScale, pattern,
               [&](int row, int column, int k) { return plane(row, k)[column]; });
        return;
    case 8:
        // The plane number is ignored: an 8-bit pixel puts its value in all three planes and so
        // becomes a grey.
        Expand(desc.bmWidth, desc.bmHeight, xScale, yScale, pattern,
               [&](int row, int column, int) { return plane(row, 0)[column]; });
        return;
    case 3:
        Expand(desc.bmWidth, desc.bmHeight, xScale, yScale, pattern, [&](int row, int column, int k) {
            return static_cast<uint8_t>(BitAt(plane(row, k), column) ? 255 : 0);
        });
        return;
    default:
        ExpandMonoPattern(bits, desc.bmWidthBytes, desc.bmWidth, desc.bmHeight, xScale, yScale, one, zero, pattern);
    }
}

bool RealizeHatch(DeviceContext* dc, RPBrush& brush, int xScale, int yScale)
{
    const int width = 8 * xScale;
    const int height = 8 * yScale;
    uint8_t cell[kMaxHatchSide * kMaxHatchSide / 8];
    // The size is checked before anything is written, which keeps the cell within its 128 bytes,
    // and before the allocation, so a refusal leaves nothing to free. Scales 1 across and 2 down
    // ask for 8 wide by 16 high and are refused.
    if (!HatchBits(brush.wHatch, height, width, cell))
        return false;
    brush.pPattern = AllocateBlock(dc, size_t(width) * height * kPlanes, kHatchPatternLine);
    if (brush.pPattern == nullptr)
        return false;
    ExpandMonoPattern(cell, width / 8, width, height, 1, 1, brush.dwColour, brush.dwBackground, brush.pPattern);
    brush.cxPattern = static_cast<int16_t>(width);
    brush.cyPattern = static_cast<int16_t>(height);
    return true;
}

bool RealizePattern(DeviceContext* dc, RPBrush& brush, const BITMAP_DESC* desc, int xScale, int yScale)
{
    const int kind = BitmapKind(desc);
    if (kind == 0 || kind == 4)
        return false;
    const int width = xScale * desc->bmWidth;
    const int height = yScale * desc->bmHeight;
    if (width <= 0 || height <= 0 || width > kMaxPatternSide || height > kMaxPatternSide)
        return false;
    uint8_t* pattern = AllocateBlock(dc, size_t(width) * height * kPlanes, kBitmapPatternLine);
    if (pattern == nullptr)
        return false;
    if (kind == 1) {
        brush.pMono = KeepMonoCopy(dc, *desc, brush.dwColour, brush.dwBackground);
        // The brush does not point to the pattern yet, so it has to be freed here or it would be
        // lost.
        if (brush.pMono == nullptr) {
            FreeBlock(dc, pattern);
            return false;
        }
    }
    ExpandPatternBitmap(*desc, kind, xScale, yScale, brush.dwColour, brush.dwBackground, pattern);
    // The pointer and sizes are set last, so on the failures above the brush stays without a
    // pattern.
    brush.pPattern = pattern;
    brush.cxPattern = static_cast<int16_t>(width);
    brush.cyPattern = static_cast<int16_t>(height);
    return true;
}

} // namespace

bool HatchBits(int hatch, int height, int width, uint8_t* cell)
{
    if (hatch < 0 || hatch > 5 || !IsHatchSize(height, width))
        return false;
    const int k = width / height;
    const int rowBytes = width / 8;
    // Bits are only ever OR-ed in below, so the cell must start out clear.
    std::memset(cell, 0, size_t(rowBytes) * height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            if (HatchBit(hatch, k, width, row, column))
                cell[row * rowBytes + column / 8] |= static_cast<uint8_t>(0x80 >> (column % 8));
        }
    }
    return true;
}

void ExpandMonoPattern(const uint8_t* bits, int widthBytes, int width, int height, int xScale, int yScale,
                       uint32_t one, uint32_t zero, uint8_t* pattern)
{
    Expand(width, height, xScale, yScale, pattern, [&](int row, int column, int k) {
        return ColourPlane(BitAt(bits + size_t(row) * widthBytes, column) ? one : zero, k);
    });
}

int32_t RealizeBrush(DeviceContext* dc, const RPLogBrush* logBrush, RPBrush* out, uint32_t origin, int xScale,
                     int yScale, uint32_t background)
{
    *out = RPBrush{logBrush->wStyle, logBrush->dwColour, logBrush->wHatch, background,
                   static_cast<int16_t>(origin & 0xFFFF), static_cast<int16_t>(origin >> 16), 0, 0, nullptr, nullptr};
    // Any style other than hatched or pattern counts as realized with no pattern memory, and
    // BitBlt then paints its plain colour. The output was overwritten above without freeing
    // anything, so a brush that still holds memory must be released before it is realized again.
    bool realized = true;
    if (out->wStyle == kRPBrushHatched)
        realized = RealizeHatch(dc, *out, xScale, yScale);
    else if (out->wStyle == kRPBrushPattern)
        realized = RealizePattern(dc, *out, logBrush->pPatternBitmap, xScale, yScale);
    return realized ? kRPBrushSize : 0;
}

void ReleaseBrush(DeviceContext* dc, RPBrush* brush)
{
    FreeBlock(dc, brush->pPattern);
    FreeBlock(dc, brush->pMono);
    // With the pointer and sizes cleared, a later BitBlt treats the brush as a solid one.
    brush->pPattern = nullptr;
    brush->pMono = nullptr;
    brush->cxPattern = 0;
    brush->cyPattern = 0;
}

void FollowMonoColours(const RPBrush& brush, uint32_t one, uint32_t zero)
{
    RPMonoPattern* mono = brush.pMono;
    // Hatches and colour patterns have no one-bit copy and keep the colours they were realized in.
    if (mono == nullptr || brush.pPattern == nullptr || (mono->dwColourOne == one && mono->dwColourZero == zero))
        return;
    // The scales are recovered by division, which is exact because each side was made as scale ×
    // size: 16 / 8 gives 2.
    ExpandMonoPattern(MonoBits(mono), mono->wWidthBytes, mono->wWidth, mono->wHeight, brush.cxPattern / mono->wWidth,
                      brush.cyPattern / mono->wHeight, one, zero, brush.pPattern);
    // Recording the new colours lets the next call with the same pair return early.
    mono->dwColourOne = one;
    mono->dwColourZero = zero;
}

} // namespace qx::render24
