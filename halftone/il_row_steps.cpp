/*
 * Keeps a band's pointers and positions right from one output row to the next. ILLockBand must
 * come before ILConvertRow, since the matrix and ink row pointers lead into locked blocks.
 * ILSendUnlocked drops the locks around the engine's callback, then derives the ink, error and
 * distance pointers anew from the relocked addresses.
 */
#include "halftone/il_row_steps.h"

#include "halftone/il_blocks.h"
#include "halftone/il_capture.h"
#include "halftone/il_converter.h"

#include <algorithm>
#include <iterator>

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
    // Rows start 5 bytes into the block and wrap at the matrix height: with height 16, index 17
    // gives row 1.
    const auto row = [&](uint32_t index) { return matrix + 5 + (index % height) * m.width; };
    const bool moreK = g.planeSet == kPlaneSetKCMY && g.kYFactor > g.cYFactor;
    band.matrixRowK[0] = row((band.kHasMoreRows ? r * g.kYFactor : r) + m.phases[0]);
    // With moreK and kHasMoreRows set, kYFactor 2 and phase 0, output row 3 takes matrix rows 6
    // and 7; without moreK both entries are the same row.
    band.matrixRowK[1] = moreK ? row(g.kYFactor * r + m.phases[0] + 1) : band.matrixRowK[0];
    band.matrixRowColour[0] = row(m.phases[1] + r);
    band.matrixRowColour[1] = row(m.phases[2] + r);
}

// The same cell of a block that may have moved.
template <class T>
T* Rebased(T* at, const void* before, const void* after)
{
    if (at == nullptr || before == nullptr || after == nullptr)
        return at;
    const auto offset = reinterpret_cast<const uint8_t*>(at) - static_cast<const uint8_t*>(before);
    return reinterpret_cast<T*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(after)) + offset);
}

} // namespace

int32_t ILSendUnlocked(ILWorld& world, KVRaster* raster, void* user)
{
    ILBandBlock& band = world.band;
    void* before[kBlockCount];
    // The old addresses are needed after relocking to work out each cell's offset.
    std::copy(std::begin(band.locked), std::end(band.locked), before);
    HTUnlockBand(world);
    const int32_t sent = world.htcb.SendKVRaster(raster, user);
    const int32_t relocked = ILLockBand(world);
    for (int slot = 0; slot < kMaxPlanes; ++slot) {
        band.errorAt[slot] =
            Rebased(band.errorAt[slot], before[kBlockErrorRow0 + slot], band.locked[kBlockErrorRow0 + slot]);
        band.distanceAt[slot] =
            Rebased(band.distanceAt[slot], before[kBlockDistanceRow0 + slot], band.locked[kBlockDistanceRow0 + slot]);
    }
    // The blocks are relocked even when the send fails, and the send's error wins over the
    // relock's.
    return sent < 0 ? sent : relocked;
}

int32_t ILLockBand(ILWorld& world)
{
    const int32_t status = HTLockBand(world);
    BindRows(world);
    return status;
}

void ILAdvancePhases(ILWorld& world)
{
    for (int slot = 0; slot < kMaxPlanes; ++slot) {
        // Phases wrap at 128: 127 with a step of 2 becomes 1.
        const int step = slot == kSlotK && world.band.kHasMoreRows ? 2 : 1;
        world.band.phases[slot].row = static_cast<uint16_t>((world.band.phases[slot].row + step) & 127);
    }
}

void ILConvertRow(ILWorld& world)
{
    // rowCounter must still be this row's index here, as the matrix rows are worked out from it.
    SetMatrixRows(world);
    ILCaptureTimeStart(world, true);
    world.converter->Convert(world);
    ILCaptureTimeStop(world, true);
}
