/*
 * Decides whether a new configuration matches the one in force and, if not, releases the old one
 * and builds the new. ILSetConfiguration first normalises the caller's structure, then Configure
 * validates it, reads the mode record and makes the converter, the buffers and the ink table, each
 * step using what earlier ones left in the world. The world counts as configured only after the
 * last step. A failure releases what was built and does not bring the previous configuration back.
 */
#include "halftone/il_configuration.h"

#include "halftone/il_blocks.h"
#include "halftone/il_color_table.h"
#include "halftone/il_converter.h"
#include "halftone/il_geometry.h"
#include "halftone/il_mode.h"
#include "halftone/il_random.h"
#include "halftone/il_record_levels.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

bool SamePlanes(const ILConfiguration& stored, const ILConfiguration& next)
{
    // Relies on the caller having found the plane counts equal, which is why ILSameConfiguration
    // makes this its last test.
    for (uint16_t i = 0; i < next.planeCount; ++i) {
        const ILPlaneDesc& a = stored.planes[i];
        const ILPlaneDesc& b = next.planes[i];
        if (a.ink != b.ink || a.levels != b.levels || a.xResolution != b.xResolution ||
            a.yResolution != b.yResolution || a.calibration != b.calibration)
            return false;
    }
    return true;
}

} // namespace

// Every field that decides the buffers, the method or the ink table; any change rebuilds.
bool ILSameConfiguration(const ILWorld& world, const ILConfiguration& next)
{
    const ILConfiguration& s = world.config;
    return world.configured && s.inputFormat == next.inputFormat && s.inputXResolution == next.inputXResolution &&
           s.inputYResolution == next.inputYResolution && s.rowWidth == next.rowWidth &&
           s.ditherOverride == next.ditherOverride && s.media == next.media && s.printMode == next.printMode &&
           s.quality == next.quality && s.planeCount == next.planeCount && s.toneCurveCode == next.toneCurveCode &&
           std::equal(std::begin(s.colorAdjustCodes), std::end(s.colorAdjustCodes), std::begin(next.colorAdjustCodes)) &&
           s.gainCode == next.gainCode && s.grey == next.grey && s.method8Flag == next.method8Flag &&
           s.tint == next.tint && SamePlanes(s, next);
}

namespace {

int32_t ILCreateConverter(ILWorld& world, const ILConfiguration& c)
{
    delete world.converter;
    world.converter = ILMakeConverter(c.inputFormat, world.geometry.processorClass, c.quality).release();
    return world.converter != nullptr ? kILOk : kILRefused;
}

bool Acceptable(const ILConfiguration& c)
{
    return c.planes != nullptr && c.inputFormat <= kInputPlanes;
}

void StoreConfiguration(ILWorld& world, const ILConfiguration& c)
{
    world.config = c;
    const uint16_t count = std::min<uint16_t>(c.planeCount, kMaxPlanes);
    std::copy(c.planes, c.planes + count, world.planes);
    // The structure copy still points at the caller's planes. Pointing it at the world's own array
    // lets later comparisons run after the caller's array is gone.
    world.config.planes = world.planes;
    world.configured = 1;
}

int32_t Configure(ILWorld& world, ILConfiguration& c)
{
    ILSeedRandom(1);
    if (!Acceptable(c) || !ILValidatePlanes(world, c))
        return kILRefused;
    // The old blocks have to be released before this, as ILSetConfiguration does; clearing their
    // handles first would lose them. It also restarts the row counter.
    std::memset(&world.perConfig, 0, sizeof world.perConfig);
    const int32_t offset = ILModeRecordOffset(c);
    if (offset < 0)
        return kILRefused;
    int32_t status = ILReadModeRecord(world, c, offset);
    if (status >= 0 && !ILRoutinesServePlanes(world))
        status = kILRefused;
    if (status >= 0)
        status = ILChooseBlackRecord(world, c);
    if (status >= 0)
        status = ILRecordLevelsFit(world, c);
    // The converter comes before the ink table because AllocCache asks it whether a cache is
    // needed.
    if (status >= 0)
        status = ILCreateConverter(world, c);
    uint32_t bytes = 0;
    if (status >= 0)
        status = ILPlanMemory(world, c, &bytes, true);
    if (status >= 0 && c.inputFormat != kInputPlanes)
        status = ILBuildColorTable(world, c);
    if (status < 0)
        return status;
    StoreConfiguration(world, c);
    return kILOk;
}

} // namespace

int32_t ILSetConfiguration(ILWorld& world, ILConfiguration& c)
{
    // Both rewrites go into the caller's structure and come before the comparison, since the
    // stored configuration holds the rewritten values. Otherwise mode 12 with four planes would be
    // rebuilt on each call.
    if (c.printMode == 12 && c.planeCount != 6)
        c.printMode = 10;
    if (c.planeCount == 1)
        c.grey = 1;
    if (c.planes != nullptr && c.planeCount <= kMaxPlanes && ILSameConfiguration(world, c))
        return kILOk;
    ILReleaseConfiguration(world);
    const int32_t status = Configure(world, c);
    if (status < 0)
        ILReleaseConfiguration(world);
    return status;
}

int32_t ILReleaseConfiguration(ILWorld& world)
{
    delete world.converter;
    world.converter = nullptr;
    const int32_t status = ILReleaseBlocks(world);
    world.mode = {};
    world.paletteBuilt = 0;
    world.configured = 0;
    return status;
}
