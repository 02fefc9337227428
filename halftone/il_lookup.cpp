#include "halftone/il_converter.h"

#include "engine/imaging/trim_row.h"
#include "halftone/il_bytes.h"

namespace {

constexpr int kNodeBytesRed = 17 * 17 * 4;
constexpr int kNodeBytesGreen = 17 * 4;
constexpr int kNodeBytesBlue = 4;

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
    return (count + 7) & ~7;
}

} // namespace

uint32_t ILLookupInk(const uint8_t* inkTable, const uint8_t* nodeSelection, uint8_t red, uint8_t green, uint8_t blue)
{
    const uint8_t* base = inkTable + (red >> 4) * kNodeBytesRed + (green >> 4) * kNodeBytesGreen +
                          (blue >> 4) * kNodeBytesBlue;
    const size_t entry = (((red >> 1) & 7u) * 64 + ((green >> 1) & 7u) * 8 + ((blue >> 1) & 7u)) * 8;
    // Upper five and lower three bits of every byte are summed apart, so the eight words
    // add up within one 32-bit word without carries between the inks.
    uint32_t high = 0;
    uint32_t low = 0;
    for (size_t k = 0; k < 8; ++k) {
        const uint32_t word = ReadU32(base + ReadU16(nodeSelection, entry + k), 0);
        high += (word >> 3) & 0x1F1F1F1Fu;
        low += word & 0x07070707u;
    }
    return high + ((low >> 3) & 0x07070707u);
}

int ILRowOfInk(const ILWorld& world, int slot)
{
    switch (world.geometry.planeSet) {
    case kPlaneSetK:
        return slot == kSlotK ? 0 : -1;
    case kPlaneSetCMY:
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
        if (!diffusing && row.pixelCount > 0) {
            TrimRowDesc trim{row.row, static_cast<uint16_t>(row.firstPixel), static_cast<uint16_t>(row.pixelCount)};
            TrimRowExtent(trim);
            row.firstPixel = trim.firstByte;
            row.pixelCount = trim.byteCount;
        }
        row.pixelCount = RoundUpTo8(row.pixelCount);
    }
}
