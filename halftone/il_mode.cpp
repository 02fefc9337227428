/*
 * Finds the mode record for a print mode, media and quality and turns it into the world's mode
 * settings. ILModeRecordOffset comes first, and a result that is not negative is what
 * ILReadModeRecord takes as its offset. The second function then lets the configuration override
 * the method and refuses combinations that cannot print. Both treat quality 3 as quality 2.
 */
#include "halftone/il_mode.h"

#include "halftone/il_blocks.h"
#include "halftone/il_resources.h"

namespace {

// A row is three qualities of 72 bytes, and a quality is eight media columns of 9 bytes.
constexpr int32_t kRowBytes = 216;
constexpr int32_t kQualityBytes = 72;
constexpr int32_t kRecordBytes = 9;

int RowOf(uint32_t printMode)
{
    switch (printMode) {
    case 6: case 7:
        return 0;
    case 8:
        return 3;
    case 9: case 13:
        return 5;
    case 10:
        return 1;
    case 11:
        return 4;
    case 12:
        return 2;
    case 17: case 19:
        return 6;
    case 18:
        return 7;
    case 20:
        return 8;
    case 21:
        return 9;
    case 22:
        return 10;
    default:
        return -1;
    }
}

// Media 12 is the one whose column depends on the print mode. Media 1 has no column and yields -1.
int ColumnOf(uint32_t media, uint32_t printMode)
{
    switch (media) {
    case 0:
        return 0;
    case 2: case 10: case 15: case 16:
        return 1;
    case 4: case 6: case 18:
        return 2;
    case 11: case 17:
        return 3;
    case 12:
        return printMode == 22 ? 4 : 3;
    case 8: case 13:
        return 4;
    case 7: case 14:
        return 5;
    case 3: case 5:
        return 6;
    case 9:
        return 7;
    default:
        return -1;
    }
}

struct Place {
    int quality;
    int column;
};

// The quality index and the media column after the special cases of the photo and
// heavy papers.
Place Adjusted(const ILConfiguration& c, int column)
{
    // Quality 3 is folded into 2 first, so it follows the same special cases. The cases exclude
    // one another by media, quality or print mode, so no adjustment sets off a later one.
    Place place{c.quality == 3 ? 2 : static_cast<int>(c.quality), column};
    const bool mode18or20 = c.printMode == 18 || c.printMode == 20;
    const bool photo = c.media == 3 || c.media == 5 || c.media == 9;
    if (c.media == 15 && place.quality == 0 && mode18or20)
        place.quality = 1;
    if (photo && place.quality == 2 && mode18or20)
        place.quality = 1;
    if (photo && place.quality == 2 && c.printMode == 22)
        place.column = 7;
    if (c.media == 16 && place.quality == 1 && c.printMode == 20)
        place.column = 0;
    return place;
}

// Reads nine bytes from r. Table ids are a base plus the record's byte, so a diffusion byte of 3
// names resource 703. A zero in either of the last two bytes falls back to the colour record.
void StoreRecord(ILModeSettings& mode, const uint8_t* r)
{
    const auto diffusionId = [](uint8_t byte) { return static_cast<uint16_t>(700 + byte); };
    mode.inkTableId = static_cast<uint16_t>(200 + r[0]);
    mode.kCurveId = static_cast<uint16_t>(650 + r[1]);
    mode.gainTableId = static_cast<uint16_t>(140 + r[2]);
    mode.kEnable = r[3];
    mode.method = r[4];
    mode.kRecordId = diffusionId(r[5]);
    mode.colourRecordId = diffusionId(r[6]);
    mode.thirdRecordId = r[7] != 0 ? diffusionId(r[7]) : mode.colourRecordId;
    mode.altRecordId = r[8] != 0 ? diffusionId(r[8]) : mode.colourRecordId;
}

} // namespace

// Print mode 20, media 9 and quality 3 give row 8, column 7 and a quality lowered to 1: 8 * 216 +
// 72 + 7 * 9 = 1863.
int32_t ILModeRecordOffset(const ILConfiguration& c)
{
    const int row = RowOf(c.printMode);
    const int column = c.media <= 18 ? ColumnOf(c.media, c.printMode) : -1;
    if (row < 0 || column < 0 || c.quality > 3)
        return -1;
    const Place place = Adjusted(c, column);
    return row * kRowBytes + place.quality * kQualityBytes + place.column * kRecordBytes;
}

int32_t ILReadModeRecord(ILWorld& world, ILConfiguration& c, int32_t offset)
{
    ScopedTable table;
    if (const int32_t status = table.Load(kResModeTable, kModeTableBytes); status < 0)
        return status;
    const uint8_t* record = table.data() + offset;
    ILModeSettings& mode = world.mode;
    StoreRecord(mode, record);
    const uint32_t quality = c.quality == 3 ? 2 : c.quality;
    // The overrides run in order and a later one wins: dither, then cluster, then the paired
    // methods of print mode 6.
    if (c.ditherOverride == 2)
        mode.method = c.printMode == 18 ? kMethodDither7 : kMethodDither;
    if (c.method8Flag == 1 && c.media == 0) {
        mode.method = kMethodCluster;
        c.grey = 1;
    }
    if (c.printMode == 6) {
        if (c.planeCount == 3 && mode.kEnable == 0 && record[5] == 0 && quality <= 1)
            mode.method = quality == 0 ? kMethodPairedFS : kMethodPaired;
        // Returns ahead of the refusal below, so these plane counts are accepted even with a zero
        // ink table byte.
        if (c.planeCount == 4 || c.planeCount == 6)
            return kILOk;
        // Black is switched on for a single plane, which would otherwise be refused below.
        if (c.planeCount == 1)
            mode.kEnable = 1;
    }
    if (record[0] == 0 || (mode.kEnable == 0 && c.planeCount == 1))
        return kILRefused;
    return kILOk;
}
