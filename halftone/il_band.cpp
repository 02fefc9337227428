#include "halftone/il_band.h"

#include "halftone/il_blocks.h"
#include "halftone/il_capture.h"
#include "halftone/il_converter.h"
#include "halftone/il_error_rows.h"
#include "halftone/il_extent.h"
#include "halftone/il_planes.h"
#include "halftone/il_random.h"

namespace {

// The converted rows point into their locked buffers.
void BindRows(ILWorld& world)
{
    for (int i = 0; i < kMaxPlanes; ++i) {
        const ILBlock& block = world.perConfig.blocks[kBlockInkRow0 + i];
        world.inkRows[i].row = Locked(world, static_cast<ILBlockId>(kBlockInkRow0 + i));
        world.inkRows[i].width = block.size;
    }
}

int32_t LockBand(ILWorld& world)
{
    const int32_t status = HTLockBand(world);
    BindRows(world);
    return status;
}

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

void AdvancePhases(ILWorld& world)
{
    for (int slot = 0; slot < kMaxPlanes; ++slot) {
        const int step = slot == kSlotK && world.band.kHasMoreRows ? 2 : 1;
        world.band.phases[slot].row = static_cast<uint16_t>((world.band.phases[slot].row + step) & 127);
    }
}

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

// The matrix rows of output row r: K (and its second row), the two colour phases.
void SetMatrixRows(ILWorld& world)
{
    const uint8_t* matrix = Locked(world, kBlockMatrix);
    ILBandBlock& band = world.band;
    if (matrix == nullptr)
        return;
    const ILMatrixHeader& m = band.matrix;
    const uint32_t height = m.heightMinus1 + 1u;
    const uint32_t r = world.perConfig.rowCounter;
    const ILGeometry& g = world.geometry;
    const auto row = [&](uint32_t index) { return matrix + 5 + (index % height) * m.width; };
    const bool moreK = g.planeSet == kPlaneSetKCMY && g.kYFactor > g.cYFactor;
    band.matrixRowK[0] = row((band.kHasMoreRows ? r * g.kYFactor : r) + m.phases[0]);
    band.matrixRowK[1] = moreK ? row(g.kYFactor * r + m.phases[0] + 1) : band.matrixRowK[0];
    band.matrixRowColour[0] = row(m.phases[1] + r);
    band.matrixRowColour[1] = row(m.phases[2] + r);
}

void ConvertAndHalftone(ILWorld& world, int32_t& status)
{
    SetMatrixRows(world);
    ILCaptureTimeStart(world, true);
    world.converter->Convert(world);
    ILCaptureTimeStop(world, true);
    status = HTSetupPlanes(world);
    if (status < 0)
        return;
    ILCaptureTimeStart(world, false);
    HTPlanesRun(world);
    ILCaptureTimeStop(world, false);
}

// One output row: borrow a raster, fill it, hand it back.
int32_t OutputRow(ILWorld& world, bool firstOfInput, void* user)
{
    const HTCB& htcb = world.htcb;
    if (htcb.GetKVRaster == nullptr || htcb.SendKVRaster == nullptr || htcb.SendRasterMayYield == nullptr)
        return kILFault;
    KVRaster* raster = nullptr;
    int32_t status = htcb.GetKVRaster(&raster, user);
    if (status < 0)
        return status;
    if (raster == nullptr)
        return kILRefused;
    world.raster = raster;
    const bool modulated = world.mode.method == kMethodModulated;
    if (modulated || firstOfInput)
        HTAdvanceErrorRows(world);
    if (modulated)
        AdvancePhases(world);
    if (world.band.extent.blank)
        world.band.previous = {};
    else
        ConvertAndHalftone(world, status);
    // The borrowed raster always goes back; the first error is the band's result.
    const bool yield = status >= 0 && htcb.SendRasterMayYield(user) != 0;
    if (yield)
        HTUnlockBand(world);
    const int32_t sent = htcb.SendKVRaster(raster, user);
    status = status < 0 ? status : sent;
    if (yield) {
        const int32_t relocked = LockBand(world);
        status = status < 0 ? status : relocked;
    }
    ++world.perConfig.rowCounter;
    return status;
}

int32_t InputRow(ILWorld& world, void* user)
{
    int32_t status = ILFetchInputRow(world, user);
    if (status >= 0)
        status = ILFindExtent(world);
    const ILGeometry& g = world.geometry;
    const uint16_t outputRows = g.planeSet == kPlaneSetK ? g.kYFactor : g.cYFactor;
    for (uint16_t row = 0; row < outputRows && status >= 0; ++row)
        status = OutputRow(world, row == 0, user);
    return status;
}

int32_t StartBand(ILWorld& world, void* user)
{
    if (world.firstBand) {
        world.firstBand = 0;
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
    int32_t status = LockBand(world);
    if (status >= 0)
        status = StartBand(world, user);
    for (uint32_t row = 0; row < rows && status >= 0; ++row)
        status = InputRow(world, user);
    const int32_t unlocked = HTUnlockBand(world);
    return status < 0 ? status : unlocked;
}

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
