#pragma once
// The filter's work buffer: this header, then the row descriptors of its two rasters, the
// rows of both rasters and the three rolling solid-black rows. Rows are reached by their
// offset from the context, so the block holds no pointer into itself but `self`.
#include <array>
#include <cstdint>
#include <optional>

#include "inc/halftone_contract.h"

namespace qx::kfilter {

inline constexpr int kPlanes = 4;
// Row lengths are 16-bit, the stride included.
inline constexpr uint32_t kMaxRowBytes = UINT16_MAX - 7;

// Bit rows of the four planes, K first.
struct PlaneGeometry {
    std::array<uint16_t, kPlanes> bitRows;
    uint16_t blackRows;  // f
    uint16_t colourRows; // e
};

// 0 bit rows for levels the filter does not know; nothing for a zero resolution.
std::optional<PlaneGeometry> GeometryOf(const ILPlaneDesc* planes);
uint32_t RowStride(uint32_t rowBytes);

struct KFRowDesc {
    uint32_t offset; // of the row's bytes from the context
    uint16_t length;
    uint16_t firstByte;
    uint16_t byteCount;
    uint16_t unused[3];
};
static_assert(sizeof(KFRowDesc) == 16);

struct KFRasterHeader {
    uint32_t rowsOffset; // of its KFRowDesc array
    uint16_t rowCount;
    uint16_t xResolution;
    uint16_t yResolution;
};

struct KFContext {
    KFRasterHeader rasters[2];
    uint32_t newest; // index of the newest raster; the other is the held row
    ILPlaneDesc planes[kPlanes];
    uint16_t firstRowK, firstRowC, firstRowM;
    uint16_t bitRowsC, bitRowsM;
    uint16_t blackRows;
    uint16_t blackX, blackY, colourX, colourY;
    uint32_t blackRowBytes, colourRowBytes;
    uint32_t blackStride, colourStride;
    uint32_t secondBitRow;
    uint32_t cyanMask, magentaMask;
    KFRowDesc solid[3];
    uint32_t oldestSolid; // the rolling rows in age order: oldest, +1, +2
    uint32_t running;
    uint32_t toggle;
    uint32_t held;
    KFContext* self;
    uint8_t reduction[256];
    uint32_t bufferSize;
};
// The fixed part of the size KFGetBuffSize gives, beside rows and descriptors.
inline constexpr uint32_t kFixedBytes = 3 * 264;
static_assert(sizeof(KFContext) <= kFixedBytes);

inline uint8_t* BytesAt(KFContext& context, uint32_t offset)
{
    return reinterpret_cast<uint8_t*>(&context) + offset;
}

inline KFRowDesc* RowsOf(KFContext& context, const KFRasterHeader& raster)
{
    return reinterpret_cast<KFRowDesc*>(BytesAt(context, raster.rowsOffset));
}

} // namespace qx::kfilter
