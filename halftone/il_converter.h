#pragma once
// Colour conversion of one input run into 8-bit ink rows, one byte per output dot, through
// the configuration's 17x17x17 ink table. One converter object per configuration.
#include <cstdint>
#include <memory>

#include "halftone/il_bytes.h"
#include "halftone/il_world.h"

class ILColorConverter {
public:
    // toggleEnable: successive odd channel values alternately keep their value and are
    // raised by one (quality 0 and 3).
    explicit ILColorConverter(bool toggleEnable) : toggleEnable_(toggleEnable ? 1 : 0) {}
    virtual ~ILColorConverter() = default;
    ILColorConverter(const ILColorConverter&) = delete;
    ILColorConverter& operator=(const ILColorConverter&) = delete;

    // Converts the world's current run into the ink rows, then finishes the rows.
    virtual void Convert(ILWorld& world) = 0;
    // Non-zero when the converter wants the 32 KB result cache.
    virtual uint32_t UsesCache() const = 0;

protected:
    uint8_t toggle_[3] = {0, 0, 0}; // red, green, blue
    uint32_t toggleEnable_;
};

// The converter for an input format (0..5); null for any other format. The interpolating
// converters, and the caching ones in place of their cache, take the AVX2 lookup when the
// processor reports AVX2 at their making.
std::unique_ptr<ILColorConverter> ILMakeConverter(uint32_t inputFormat, uint32_t processorClass, uint32_t quality);

// The converted row that feeds the plane of an ink slot, or -1 when the plane set has none.
int ILRowOfInk(const ILWorld& world, int slot);

// Where a colour's cell starts in the ink table, and the node-selection entry (eight 16-bit
// offsets from that start) that picks the cell corners its sub-cell averages.
struct ILInkCell {
    size_t base;
    size_t entry;
};

inline ILInkCell ILCellOf(uint8_t red, uint8_t green, uint8_t blue)
{
    constexpr size_t kNodeBytesRed = 17 * 17 * 4;
    constexpr size_t kNodeBytesGreen = 17 * 4;
    constexpr size_t kNodeBytesBlue = 4;
    return {(red >> 4) * kNodeBytesRed + (green >> 4) * kNodeBytesGreen + (blue >> 4) * kNodeBytesBlue,
            (((red >> 1) & 7u) * 64 + ((green >> 1) & 7u) * 8 + ((blue >> 1) & 7u)) * 8};
}

// Ink word (K in the low byte, then C, M, Y) of a colour, averaged over the eight cell
// corners that the node-selection table picks. Inline: the converters call it per pixel.
inline uint32_t ILLookupInk(const uint8_t* inkTable, const uint8_t* nodeSelection, uint8_t red, uint8_t green,
                            uint8_t blue)
{
    const ILInkCell cell = ILCellOf(red, green, blue);
    const uint8_t* base = inkTable + cell.base;
    // Upper five and lower three bits of every byte are summed apart, so the eight words
    // add up within one 32-bit word without carries between the inks.
    uint32_t high = 0;
    uint32_t low = 0;
    for (size_t k = 0; k < 8; ++k) {
        const uint32_t word = ReadU32(base + ReadU16(nodeSelection, cell.entry + k), 0);
        high += (word >> 3) & 0x1F1F1F1Fu;
        low += word & 0x07070707u;
    }
    return high + ((low >> 3) & 0x07070707u);
}

// The band driver's last step of a conversion: round every converted row's dot count up
// to whole bytes of output (after trimming it to its ink for the dither methods).
void ILFinishRows(ILWorld& world, uint16_t planeCount);
