// Sizing and laying out the filter's context.
#include <algorithm>
#include <cstring>

#include "engine/kfilter/kf_context.h"
#include "engine/kfilter/kf_filter.h"

namespace qx::kfilter {
namespace {

// The one plane order Supported accepts. It lets the code below read plane 0 as black and plane 1
// as cyan without looking at the ink again.
constexpr std::array<uint32_t, kPlanes> kInkOrder{kInkBlack, kInkCyan, kInkMagenta, kInkYellow};
constexpr uint32_t kAllDots = 0xFFFFFFFF;
constexpr uint32_t kEvenDots = 0x55555555; // second, fourth, ... dot of a word
constexpr uint32_t kOddDots = 0xAAAAAAAA;  // first, third, ... dot

// Three levels take two bits, the same as four. Zero doubles as the answer for a level count the
// filter does not handle, and Supported tests for it.
uint16_t BitsPerDot(uint16_t levels)
{
    switch (levels) {
    case 2:
        return 1;
    case 3:
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        return 0;
    }
}

bool Supported(const ILPlaneDesc* planes)
{
    for (int i = 0; i < kPlanes; ++i) {
        if (planes[i].ink != kInkOrder[i] || BitsPerDot(planes[i].levels) == 0)
            return false;
    }
    return true;
}

uint32_t HeaderBytes()
{
    // Rounded up to a multiple of eight, so the row descriptors placed right after the header keep
    // an 8-byte boundary.
    return (sizeof(KFContext) + 7) & ~7u;
}

// Entry b halves eight dots to four: bit k is set only when both dots of pair k are set. For 0xF4
// the pairs from the left are 11, 11, 01 and 00, so the entry is 0x0C. A half-covered pair counts
// as not solid.
void FillReductionTable(uint8_t* table)
{
    for (unsigned b = 0; b < 256; ++b) {
        uint8_t value = 0;
        for (unsigned k = 0; k < 4; ++k) {
            const unsigned pair = 3u << (2 * k);
            if ((b & pair) == pair)
                value |= static_cast<uint8_t>(1u << k);
        }
        table[b] = value;
    }
}

void ChooseMasks(KFContext& c, uint32_t printMode, uint32_t media)
{
    const uint16_t smallestX =
        std::min({c.planes[0].xResolution, c.planes[1].xResolution, c.planes[2].xResolution, c.planes[3].xResolution});
    if ((printMode == 17 || printMode == 18 || printMode == 21) && media == 0) {
        c.cyanMask = c.magentaMask = kAllDots;
        c.secondBitRow = 1;
    } else if (printMode == 22) {
        c.cyanMask = c.magentaMask = kAllDots;
        // Only in this mode does the horizontal resolution matter: the second bit row is used when
        // media is 0 and the lowest of the four is 300.
        c.secondBitRow = media == 0 && smallestX == 300 ? 1 : 0;
    } else {
        // The two masks share no dot, so cyan and magenta underprint fall on different columns as
        // well as on different rows.
        c.cyanMask = kEvenDots;
        c.magentaMask = kOddDots;
        c.secondBitRow = 0;
    }
}

// Descriptors and rows of both rasters, then the rolling rows.
void LayOutRows(KFContext& c, const PlaneGeometry& geometry)
{
    // All offsets count from the start of the context. The two descriptor tables come first, then
    // the bytes of both rasters, then the three solid rows. The total must stay within what
    // KFGetBuffSize returns, because nothing here checks it.
    const uint16_t rowCount = geometry.blackRows + geometry.colourRows;
    uint32_t offset = HeaderBytes();
    for (KFRasterHeader& raster : c.rasters) {
        raster.rowCount = rowCount;
        raster.rowsOffset = offset;
        offset += rowCount * sizeof(KFRowDesc);
    }
    // A second pass, because the row bytes start only after both descriptor tables and RowsOf
    // needs each raster's place to be set.
    for (KFRasterHeader& raster : c.rasters) {
        KFRowDesc* rows = RowsOf(c, raster);
        for (uint16_t i = 0; i < rowCount; ++i) {
            const uint32_t stride = i < geometry.blackRows ? c.blackStride : c.colourStride;
            rows[i] = KFRowDesc{offset, static_cast<uint16_t>(stride), 0, 0, {}};
            offset += stride;
        }
    }
    // Solid rows use the colour stride because BuildSolidRow brings black down to the colour
    // resolution.
    for (KFRowDesc& row : c.solid) {
        row = KFRowDesc{offset, static_cast<uint16_t>(c.colourStride), 0, 0, {}};
        offset += c.colourStride;
    }
}

void RecordGeometry(KFContext& c, const PlaneGeometry& geometry)
{
    // Bit rows lie in plane order, so each plane starts where the previous one ends. With four
    // black rows and one per colour, cyan starts at row 4 and magenta at row 5.
    c.firstRowK = 0;
    c.firstRowC = geometry.bitRows[0];
    c.firstRowM = static_cast<uint16_t>(geometry.bitRows[0] + geometry.bitRows[1]);
    c.bitRowsC = geometry.bitRows[1];
    c.bitRowsM = geometry.bitRows[2];
    c.blackRows = geometry.blackRows;
    c.blackX = c.planes[0].xResolution;
    c.blackY = c.planes[0].yResolution;
    c.colourX = c.planes[1].xResolution;
    c.colourY = c.planes[1].yResolution;
}

} // namespace

// Works out how many bit rows each plane adds to one raster: bits per dot times its vertical
// resolution over the lowest one. Four-level black at 600 with two-level colours at 300 gives 2 *
// 2 = 4 black rows and 1 + 1 + 1 = 3 colour rows. An unsupported level count yields no rows here;
// KFInit refuses it through Supported.
std::optional<PlaneGeometry> GeometryOf(const ILPlaneDesc* planes)
{
    uint16_t smallestY = planes[0].yResolution;
    for (int i = 1; i < kPlanes; ++i)
        smallestY = std::min(smallestY, planes[i].yResolution);
    // A zero resolution would be the divisor below.
    if (smallestY == 0)
        return std::nullopt;
    PlaneGeometry geometry{};
    for (int i = 0; i < kPlanes; ++i) {
        geometry.bitRows[i] =
            static_cast<uint16_t>(BitsPerDot(planes[i].levels) * (planes[i].yResolution / smallestY));
    }
    geometry.blackRows = geometry.bitRows[0];
    geometry.colourRows = static_cast<uint16_t>(geometry.bitRows[1] + geometry.bitRows[2] + geometry.bitRows[3]);
    return geometry;
}

uint32_t RowStride(uint32_t rowBytes)
{
    // Rounds up to whole 4-byte words and adds one more word, so 8 gives 12 and 9 gives 16. The
    // extra word matters when BuildSolidRow halves black rows, as it reads up to the next multiple
    // of eight: 9 used bytes are read as 16.
    return (rowBytes + 7) & ~3u;
}

} // namespace qx::kfilter

using namespace qx::kfilter;

extern "C" {

uint32_t KFGetBuffSize(const ILPlaneDesc* planes, uint32_t blackRowBytes, uint32_t colourRowBytes)
{
    if (planes == nullptr || blackRowBytes > kMaxRowBytes || colourRowBytes > kMaxRowBytes)
        return 0;
    const std::optional<PlaneGeometry> geometry = GeometryOf(planes);
    if (!geometry)
        return 0;
    // The sum is done in 64 bits, so a total too large for the return type is seen and turned into
    // 0 instead of wrapping.
    const uint64_t a = RowStride(blackRowBytes);
    const uint64_t b = RowStride(colourRowBytes);
    const uint64_t f = geometry->blackRows;
    const uint64_t e = geometry->colourRows;
    // Two rasters of row bytes plus 16 per row, three solid rows and a fixed 792 bytes. With
    // 8-byte rows, one black and three colour, the strides are 12 and the size is 3 * 276 + 2 *
    // (12 + 36 + 64) = 1052.
    const uint64_t size = 3 * (b + 264) + 2 * (f * a + e * b + 16 * (e + f));
    return size <= UINT32_MAX ? static_cast<uint32_t>(size) : 0;
}

int32_t KFInit(void* context, uint32_t printMode, uint32_t media, const ILPlaneDesc* planes, uint32_t blackRowBytes,
               uint32_t colourRowBytes)
{
    if (context == nullptr || planes == nullptr || reinterpret_cast<uintptr_t>(context) % alignof(KFContext) != 0 ||
        !Supported(planes))
        return kKFRefused;
    const uint32_t size = KFGetBuffSize(planes, blackRowBytes, colourRowBytes);
    if (size == 0)
        return kKFRefused;
    // Zeroing comes before everything else: it starts the filter with no held row, the toggle at
    // cyan and the solid rows empty.
    std::memset(context, 0, size);
    auto& c = *static_cast<KFContext*>(context);
    // RecordGeometry and ChooseMasks read this copy, and LayOutRows reads the strides, so the
    // order of these steps matters. GeometryOf can be dereferenced because a non-zero size already
    // proved that it has a value.
    std::memcpy(c.planes, planes, sizeof c.planes);
    RecordGeometry(c, *GeometryOf(planes));
    ChooseMasks(c, printMode, media);
    c.blackRowBytes = blackRowBytes;
    c.colourRowBytes = colourRowBytes;
    c.blackStride = RowStride(blackRowBytes);
    c.colourStride = RowStride(colourRowBytes);
    FillReductionTable(c.reduction);
    LayOutRows(c, *GeometryOf(planes));
    c.running = 1;
    // The context's own address marks it as initialised. Running and KFDeinit compare it, so a
    // block moved or copied elsewhere is refused.
    c.self = &c;
    c.bufferSize = size;
    return 0;
}

// Frees nothing, since the caller owns the block. It clears the mark so that later row calls are
// refused; a null, misaligned or unmarked context is left alone and still gives 0.
int32_t KFDeinit(void* context)
{
    if (context != nullptr && reinterpret_cast<uintptr_t>(context) % alignof(KFContext) == 0) {
        auto& c = *static_cast<KFContext*>(context);
        if (c.self == &c) {
            c.running = 0;
            c.self = nullptr;
        }
    }
    return 0;
}

} // extern "C"
