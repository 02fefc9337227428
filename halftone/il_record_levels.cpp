#include "halftone/il_record_levels.h"

#include "halftone/il_blocks.h"
#include "halftone/il_bytes.h"
#include "halftone/il_resources.h"

#include <algorithm>

namespace {

bool ReadsRecords(uint32_t method)
{
    return method == kMethodDiffuse || method == kMethodPaired || method == kMethodPairedFS ||
           method == kMethodModulated;
}

// Method 6 gives black Floyd-Steinberg, which reads no record, except a one-bit
// non-square black plane.
bool BlackReadsRecord(const ILWorld& world, const ILPlaneDesc& plane)
{
    if (world.mode.kEnable == 0)
        return false;
    const bool oneBitNonSquare = plane.levels <= 2 && plane.xResolution != plane.yResolution;
    return world.mode.method != kMethodPairedFS || oneBitNonSquare;
}

// The highest level a record prints: one above its highest base level.
int32_t TopLevel(uint16_t resource, bool wide, uint32_t* top)
{
    ScopedTable record;
    const uint32_t entryBytes = wide ? 8 : 4;
    if (const int32_t status = record.Load(resource, 256 * entryBytes); status < 0)
        return status;
    uint32_t base = 0;
    for (uint32_t v = 0; v < 256; ++v) {
        const uint8_t* entry = record.data() + v * entryBytes;
        base = std::max<uint32_t>(base, wide ? ReadU16(entry, 0) : entry[0]);
    }
    *top = base + 1;
    return kILOk;
}

// The black diffusion record made for planes of two levels.
constexpr uint16_t kTwoLevelBlackRecord = 701;

} // namespace

int32_t ILChooseBlackRecord(ILWorld& world, const ILConfiguration& c)
{
    if (c.planes == nullptr || !ReadsRecords(world.mode.method))
        return kILOk;
    const ILPlaneDesc* black = nullptr;
    for (uint16_t i = 0; i < c.planeCount; ++i) {
        if (InkSlotOf(c.planes[i].ink) == kSlotK)
            black = &c.planes[i]; // the last plane of an ink is the one halftoned
    }
    if (black == nullptr || !BlackReadsRecord(world, *black))
        return kILOk;
    uint32_t top = 0;
    if (const int32_t status = TopLevel(world.mode.kRecordId, false, &top); status < 0)
        return status;
    if (black->levels <= top)
        world.mode.kRecordId = kTwoLevelBlackRecord;
    return kILOk;
}

int32_t ILRecordLevelsFit(const ILWorld& world, const ILConfiguration& c)
{
    if (!ReadsRecords(world.mode.method))
        return kILOk;
    // The joint routine of 1200 dpi colour reads the long form.
    const bool wide = world.mode.method == kMethodModulated && world.geometry.cXRes >= 1200;
    uint32_t kTop = 0;
    uint32_t colourTop = 0;
    for (uint16_t i = 0; i < c.planeCount; ++i) {
        const ILPlaneDesc& plane = c.planes[i];
        const int slot = InkSlotOf(plane.ink);
        const bool black = slot == kSlotK;
        if (slot < 0 || (black && !BlackReadsRecord(world, plane)))
            continue;
        uint32_t& top = black ? kTop : colourTop;
        if (top == 0) {
            const uint16_t id = black ? world.mode.kRecordId : world.mode.colourRecordId;
            if (const int32_t status = TopLevel(id, wide && !black, &top); status < 0)
                return status;
        }
        if (plane.levels <= top)
            return kILRefused;
    }
    return kILOk;
}
