/*
 * Maps an ink slot to its row in the plane layout, and settles the extent of finished rows by
 * trimming those of non-diffusing methods and rounding each pixel count up to a multiple of 8.
 */
#include "halftone/il_converter.h"

#include "engine/imaging/trim_row.h"
#include "halftone/il_bytes.h"

namespace {

bool DiffusesErrors(uint32_t method)
{
    switch (method) {
    case kMethodDiffuse: case kMethodLevels3: case kMethodFloydSteinberg: case kMethodPaired:
    case kMethodPairedFS: case kMethodModulated:
        return true;
    default:
        return false;
    }
}

int32_t RoundUpTo8(int32_t count)
{
    // 157 becomes 160, while 160 and 0 stay as they are.
    return (count + 7) & ~7;
}

} // namespace

int ILRowOfInk(const ILWorld& world, int slot)
{
    switch (world.geometry.planeSet) {
    case kPlaneSetK:
        return slot == kSlotK ? 0 : -1;
    case kPlaneSetCMY:
        // Without a black row the colour rows move up by one; black and slots beyond yellow give
        // -1.
        return slot >= kSlotC && slot <= kSlotY ? slot - 1 : -1;
    case kPlaneSetKCMY:
        return slot <= kSlotY ? slot : -1;
    default:
        return world.inkIndex[slot];
    }
}

void ILFinishRows(ILWorld& world, uint16_t planeCount)
{
    const bool diffusing = DiffusesErrors(world.mode.method);
    for (uint16_t i = 0; i < planeCount && i < kMaxPlanes; ++i) {
        ILRowBufferDesc& row = world.inkRows[i];
        // Rows of error-diffusing methods keep their extent, and an empty row is not trimmed.
        if (!diffusing && row.pixelCount > 0) {
            TrimRowDesc trim{row.row, static_cast<uint16_t>(row.firstPixel), static_cast<uint16_t>(row.pixelCount)};
            TrimRowExtent(trim);
            row.firstPixel = trim.firstByte;
            row.pixelCount = trim.byteCount;
        }
        row.pixelCount = RoundUpTo8(row.pixelCount);
    }
}
