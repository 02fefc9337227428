/*
 * Rescales the cyan, magenta and yellow bytes of a packed ink word by the ratio of a table's
 * nominal value to the value measured for that ink. Start loads the table and switches
 * compensation on, and SetCalibration supplies the measured values. Apply does not look at the
 * switch itself, so its caller has to ask Active first.
 */
#include "halftone/il_ink_compensation.h"

#include "halftone/il_blocks.h"
#include "halftone/il_bytes.h"
#include "halftone/il_resources.h"

#include <algorithm>
#include <iterator>

namespace {

// The compensation table of a print mode 20 configuration, or 0 for media 1.
uint16_t TableFor(uint32_t media, uint32_t quality)
{
    // Quality 3 shares the table of quality 2: media 0 gives 852 for quality 0, 851 for 1 and 850
    // for both 2 and 3.
    const uint32_t q = quality == 3 ? 2 : quality;
    switch (media) {
    case 0:
        return static_cast<uint16_t>(852 - q);
    case 1:
        return 0;
    case 2: case 10: case 15: case 16:
        return q == 0 ? 854 : 853;
    case 3: case 5: case 9:
        return static_cast<uint16_t>(859 - q);
    default:
        return q == 0 ? 856 : 855;
    }
}

// Header: nominal colour and black values, then two counted lists of level points that
// must lie inside the table.
bool WellFormed(const ScopedTable& table)
{
    // A count of 3 at offset 8 moves on to offset 12, where the second count must lie. Two empty
    // lists need 10 bytes.
    uint32_t at = 8;
    for (int list = 0; list < 2; ++list) {
        if (at >= table.size())
            return false;
        at += 1 + table.data()[at];
    }
    return at <= table.size();
}

int SlotOfColourInk(uint32_t ink)
{
    switch (ink) {
    case kInkCyan:
        return 0;
    case kInkMagenta:
        return 1;
    case kInkYellow:
        return 2;
    default:
        return -1;
    }
}

} // namespace

int32_t ILInkCompensation::Start(const ILConfiguration& c, uint32_t planeSet)
{
    // Cleared first, so that every early return leaves compensation off.
    on_ = false;
    if (c.printMode != 20)
        return kILOk;
    const uint16_t id = TableFor(c.media, c.quality);
    if (id == 0)
        return kILRefused;
    ScopedTable table;
    if (const int32_t status = table.Load(id, 8); status < 0)
        return status;
    if (!WellFormed(table))
        return kILNoResource;
    nominalColour_ = ReadU32(table.data(), 0);
    // Black is never compensated, and colour only with K C M Y planes.
    on_ = planeSet == kPlaneSetKCMY;
    return kILOk;
}

void ILInkCompensation::SetCalibration(uint32_t ink, int32_t calibration)
{
    if (const int slot = SlotOfColourInk(ink); slot >= 0)
        measured_[slot] = calibration;
}

bool ILInkCompensation::Active() const
{
    if (!on_)
        return false;
    return std::any_of(std::begin(measured_), std::end(measured_), [&](int32_t m) {
        return m > 0 && static_cast<uint32_t>(m) != nominalColour_;
    });
}

uint32_t ILInkCompensation::Apply(uint32_t inkWord) const
{
    for (int slot = 0; slot < 3; ++slot) {
        const int32_t m = measured_[slot];
        if (m <= 0 || static_cast<uint32_t>(m) == nominalColour_)
            continue;
        // Cyan sits in bits 8 to 15, magenta in 16 to 23 and yellow in 24 to 31; the low byte
        // passes unchanged.
        const int shift = 8 * (slot + 1);
        const uint32_t value = (inkWord >> shift) & 0xFF;
        // Adding half the divisor rounds to nearest. With nominal 1000 and measured 900, 100
        // becomes 100450 / 900 = 111; with measured 700, 200 would become 286 and is held at 255.
        const uint32_t corrected = std::min<uint32_t>(255, (value * nominalColour_ + static_cast<uint32_t>(m) / 2) /
                                                               static_cast<uint32_t>(m));
        inkWord = (inkWord & ~(0xFFu << shift)) | (corrected << shift);
    }
    return inkWord;
}
