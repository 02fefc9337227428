/*
 * Drives a band from input rows to sent rasters. Each input row is fetched and measured once, then
 * gives one or more output rows, each of which borrows a raster, fills it unless the row is blank,
 * and sends it back. All steps share the world: its locked blocks, current extent, mask phases and
 * row counter. The blocks must be locked before the first row and are unlocked at the end even
 * when a step fails. A negative status stops the row loops and becomes the result.
 */
#include "halftone/il_band.h"

#include "halftone/il_blocks.h"
#include "halftone/il_capture.h"
#include "halftone/il_converter.h"
#include "halftone/il_error_rows.h"
#include "halftone/il_extent.h"
#include "halftone/il_planes.h"
#include "halftone/il_random.h"
#include "halftone/il_row_steps.h"
#include "halftone/il_run_ahead.h"

namespace {

// The row is drawn before the column, each reduced to 0..127. Changing the order of the draws
// changes the phases that a given seed yields.
ILPhasePair DrawPhase()
{
    const uint16_t row = static_cast<uint16_t>(ILRandom() % 128);
    return {row, static_cast<uint16_t>(ILRandom() % 128)};
}

// Method 9 draws the mask phases at a page start: K, M, Y; C starts at 0, 0.
void DrawPhases(ILWorld& world)
{
    ILPhasePair* phases = world.band.phases;
    phases[kSlotK] = DrawPhase();
    phases[kSlotC] = {0, 0};
    phases[kSlotM] = DrawPhase();
    phases[kSlotY] = DrawPhase();
}

// Needs the ink table and node blocks locked, so it runs after the band lock. The low byte of each
// colour is ignored: 0x11223300 is looked up as 0x33, 0x22, 0x11. The built flag is set last, and
// later bands skip the 256 callbacks while it stays set.
int32_t HTBuildPaletteTable(ILWorld& world, void* user)
{
    if (world.htcb.GetIndexColor == nullptr)
        return kILFault;
    const uint8_t* table = Locked(world, kBlockInkTable);
    const uint8_t* nodes = Locked(world, kBlockNodeSelection);
    for (uint16_t index = 0; index < 256; ++index) {
        const uint32_t colour = world.htcb.GetIndexColor(index, user);
        world.band.palette[index] = ILLookupInk(table, nodes, static_cast<uint8_t>(colour >> 8),
                                                static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24));
    }
    world.paletteBuilt = 1;
    return kILOk;
}

void ConvertAndHalftone(ILWorld& world, int32_t& status)
{
    ILConvertRow(world);
    status = HTSetupPlanes(world);
    // A refused plane setup leaves the raster unfilled, but the caller still has to send it back.
    if (status < 0)
        return;
    ILCaptureTimeStart(world, false);
    HTPlanesRun(world);
    ILCaptureTimeStop(world, false);
}

// One output row on the caller's thread: borrow a raster, fill it, hand it back. The first
// row of a band shows the pipeline the rasters of the band.
int32_t OutputRow(ILWorld& world, bool firstOfInput, void* user)
{
    ILRunAhead* ahead = world.runAhead;
    if (ahead != nullptr && ahead->Running())
        return ahead->Row(world, firstOfInput, user);
    const HTCB& htcb = world.htcb;
    // Checked before anything is borrowed, so a missing send callback cannot strand a raster.
    if (htcb.GetKVRaster == nullptr || htcb.SendKVRaster == nullptr || htcb.SendRasterMayYield == nullptr)
        return kILFault;
    KVRaster* raster = nullptr;
    int32_t status = htcb.GetKVRaster(&raster, user);
    if (status < 0)
        return status;
    if (raster == nullptr)
        return kILRefused;
    world.raster = raster;
    if (ahead != nullptr)
        ahead->Learn(world, *raster);
    const bool modulated = world.mode.method == kMethodModulated;
    // With two output rows per input row, method 9 advances its error rows twice and the other
    // methods once. This comes before the blank test, so white rows move the errors and phases
    // too.
    if (modulated || firstOfInput)
        HTAdvanceErrorRows(world);
    if (modulated)
        ILAdvancePhases(world);
    if (world.band.extent.blank)
        world.band.previous = {};
    else
        ConvertAndHalftone(world, status);
    // The borrowed raster always goes back; the first error is the band's result.
    const bool yield = status >= 0 && htcb.SendRasterMayYield(user) != 0;
    // The yield question is asked only after success; a failed row goes back by the plain send.
    const int32_t sent = yield ? ILSendUnlocked(world, raster, user) : htcb.SendKVRaster(raster, user);
    status = status < 0 ? status : sent;
    ++world.perConfig.rowCounter;
    return status;
}

int32_t InputRow(ILWorld& world, void* user)
{
    int32_t status = ILFetchInputRow(world, user);
    if (status >= 0)
        status = ILFindExtent(world);
    const ILGeometry& g = world.geometry;
    // A black-only plane set follows the black factor; otherwise the colour factor sets the number
    // of rasters, and extra black rows share a raster.
    const uint16_t outputRows = g.planeSet == kPlaneSetK ? g.kYFactor : g.cYFactor;
    for (uint16_t row = 0; row < outputRows && status >= 0; ++row)
        status = OutputRow(world, row == 0, user);
    return status;
}

int32_t StartBand(ILWorld& world, void* user)
{
    if (world.firstBand) {
        world.firstBand = 0;
        // Error cells are reset before the phases are drawn because seeding them may use up random
        // numbers; swapping the two would change the phases.
        HTResetErrorRows(world);
        if (world.mode.method == kMethodModulated)
            DrawPhases(world);
    }
    const ILGeometry& g = world.geometry;
    world.band.kHasMoreRows = g.planeSet == kPlaneSetKCMY && g.kYFactor > g.cYFactor;
    if (world.config.inputFormat == kInputIndex8 && !world.paletteBuilt)
        return HTBuildPaletteTable(world, user);
    return kILOk;
}

} // namespace

int32_t ILHalfToneBand(ILWorld& world, uint32_t rows, void* user)
{
    if (!world.pageOpen || !world.configured || world.converter == nullptr)
        return kILRefused;
    world.band.previous = {};
    int32_t status = ILLockBand(world);
    if (status >= 0)
        status = StartBand(world, user);
    ILRunAhead* ahead = ILRunAheadFor(world);
    if (ahead != nullptr)
        ahead->StartBand(world);
    for (uint32_t row = 0; row < rows && status >= 0; ++row)
        status = InputRow(world, user);
    // Finish runs even after a failed row, and its own error replaces the loop's status.
    if (ahead != nullptr) {
        const int32_t finished = ahead->Finish(world, user);
        status = finished < 0 ? finished : status;
    }
    const int32_t unlocked = HTUnlockBand(world);
    return status < 0 ? status : unlocked;
}

// Zero rows change nothing, not even the error cells. Otherwise the counter moves first, whatever
// the method, so dither rows after the gap keep their phase; only diffusing methods go on to clear
// their cells.
int32_t ILSkipWhiteSpace(ILWorld& world, uint32_t rows)
{
    if (!world.pageOpen)
        return kILRefused;
    if (rows == 0)
        return kILOk;
    world.perConfig.rowCounter += rows;
    if (!world.configured || !ILDiffusesErrors(world.mode.method))
        return kILOk;
    int32_t status = ILLockErrorRows(world);
    if (status >= 0)
        ILResetErrorCells(world);
    const int32_t unlocked = HTUnlockBand(world);
    return status < 0 ? status : unlocked;
}
