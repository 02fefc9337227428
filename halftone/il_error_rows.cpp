/*
 * Keeps the error and distance rows in step with the run of pixels that each output row covers.
 * HTResetErrorRows starts a page; HTAdvanceErrorRows then comes before each output row, once
 * band.extent is set, and leaves errorAt and distanceAt at the first dot of the run. Between rows,
 * band.errorExtent remembers the last run and band.errorRowsClear tells that nothing has been
 * diffused since the last reset. Clears that were deferred are carried out later through
 * ILClearErrorStretch, slot by slot.
 */
#include "halftone/il_error_rows.h"

#include "halftone/il_random.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kDistanceFill = 72;
constexpr uint8_t kShortDistanceFill = 9;

bool HasDistanceRows(uint32_t method)
{
    return method == kMethodLevels3 || method == kMethodFloydSteinberg || method == kMethodPairedFS;
}

// Serves both the full reset and the clearing of a stretch, so a cleared stretch looks like a
// fresh row. kMethodPairedFS takes the short fill in print mode 12 only.
uint8_t DistanceFill(const ILWorld& world)
{
    const uint32_t method = world.mode.method;
    const bool shortFill = method == kMethodLevels3 || (method == kMethodPairedFS && world.config.printMode == 12);
    return shortFill ? kShortDistanceFill : kDistanceFill;
}

// Slot numbers are added to the first block id, so the ids of the error rows must follow one
// another in slot order. Callers check for null, as an ink may have no row.
int16_t* ErrorBase(const ILWorld& world, int slot)
{
    return Locked<int16_t>(world, static_cast<ILBlockId>(kBlockErrorRow0 + slot));
}

uint8_t* DistanceBase(const ILWorld& world, int slot)
{
    return Locked(world, static_cast<ILBlockId>(kBlockDistanceRow0 + slot));
}

// Counts 16-bit cells from the block's size in bytes, the spare cells included.
uint32_t Cells(const ILWorld& world, int slot)
{
    return world.perConfig.blocks[kBlockErrorRow0 + slot].size / 2;
}

void FillDistances(const ILWorld& world, int slot, uint8_t fill)
{
    if (uint8_t* row = DistanceBase(world, slot))
        std::memset(row, fill, world.perConfig.blocks[kBlockDistanceRow0 + slot].size);
}

void ClearErrors(const ILWorld& world, int slot)
{
    if (int16_t* row = ErrorBase(world, slot))
        std::memset(row, 0, Cells(world, slot) * 2);
}

// Method 9 starts every cell with noise a x 15 - (r mod a x 30), a = 4 at 1200 dpi.
int16_t Noise(uint16_t xResolution)
{
    // With a = 1 the noise runs from 15 down to -14, with a = 4 from 60 down to -59.
    const int32_t a = xResolution == 1200 ? 4 : 1;
    return static_cast<int16_t>(a * 15 - static_cast<int32_t>(ILRandom() % static_cast<uint32_t>(a * 30)));
}

void SeedNoise(const ILWorld& world)
{
    if (int16_t* k = ErrorBase(world, kSlotK)) {
        for (uint32_t cell = 0; cell < Cells(world, kSlotK); ++cell)
            k[cell] = Noise(world.geometry.kXRes);
    }
    // The length of the cyan row serves for all the colour rows, so those present must be at least
    // as long; without a cyan row no colour gets noise. One cell is filled in every ink before the
    // next, and swapping the loops would hand the same random sequence to different cells.
    const uint32_t cells = ErrorBase(world, kSlotC) != nullptr ? Cells(world, kSlotC) : 0;
    for (uint32_t cell = 0; cell < cells; ++cell) {
        for (int slot = kSlotC; slot <= kSlotLightM; ++slot) {
            if (int16_t* row = ErrorBase(world, slot))
                row[cell] = Noise(world.geometry.cXRes);
        }
    }
}

// Cell of an input pixel in the rows of an ink slot.
int32_t CellOf(const ILWorld& world, int slot, int32_t pixel)
{
    const ILGeometry& g = world.geometry;
    const bool black = slot == kSlotK;
    const int32_t dot = pixel * (black ? g.kTotalXFactor : g.cTotalXFactor);
    const uint32_t method = world.mode.method;
    const bool nonSquare = black ? g.kNonSquare : g.cNonSquare;
    // Two dots share a cell on non-square output for three methods, and in print mode 12 for two
    // others; kMethodPairedFS keeps a cell per dot. Pixel 10 at two dots per pixel is dot 20,
    // hence cell 20, or cell 10 when halved.
    const bool halved = (nonSquare && (method == kMethodDiffuse || method == kMethodLevels3 ||
                                       method == kMethodFloydSteinberg)) ||
                        ((method == kMethodPaired || method == kMethodModulated) && world.config.printMode == 12);
    return halved ? dot / 2 : dot;
}

} // namespace

void ILClearErrorStretch(const ILWorld& world, int slot, int32_t from, int32_t to)
{
    if (to <= from)
        return;
    const int32_t first = CellOf(world, slot, from);
    const int32_t last = CellOf(world, slot, to);
    if (int16_t* row = ErrorBase(world, slot)) {
        // Clamping both ends keeps the fill inside the block. A block of 40 bytes has 20 cells, so
        // the limit is 19 and the furthest end is row + 20, just past the last cell. Zeros go in
        // even under kMethodModulated; noise comes only with a full reset.
        const int32_t cells = static_cast<int32_t>(Cells(world, slot)) - 1; // past the spare cell before dot 0
        std::fill(row + 1 + std::min(first, cells), row + 1 + std::min(last, cells), int16_t{0});
    }
    // Distance rows have no spare cell in front, so dot 0 is at the start of the row and nothing
    // is added.
    if (uint8_t* row = DistanceBase(world, slot)) {
        const int32_t cells = static_cast<int32_t>(world.perConfig.blocks[kBlockDistanceRow0 + slot].size);
        std::fill(row + std::min(first, cells), row + std::min(last, cells), DistanceFill(world));
    }
}

namespace {

// Clears the cells of pixels [from, to) of every row, or leaves that to the rows' owners.
void ClearStretch(const ILWorld& world, int32_t from, int32_t to, ILErrorClears* deferred)
{
    if (to <= from)
        return;
    // Empty stretches have already returned, so only real work is recorded. An advance adds at
    // most two stretches, which is all the array holds, so the caller must hand over a count of 0
    // each time.
    if (deferred != nullptr) {
        deferred->stretches[deferred->count++] = {from, to};
        return;
    }
    for (int slot = 0; slot < kMaxPlanes; ++slot)
        ILClearErrorStretch(world, slot, from, to);
}

} // namespace

bool ILDiffusesErrors(uint32_t method)
{
    switch (method) {
    case kMethodDiffuse: case kMethodLevels3: case kMethodFloydSteinberg: case kMethodPaired:
    case kMethodPairedFS: case kMethodModulated:
        return true;
    default:
        return false;
    }
}

void ILResetErrorCells(ILWorld& world)
{
    const uint32_t method = world.mode.method;
    if (!ILDiffusesErrors(method))
        return;
    if (method == kMethodModulated) {
        SeedNoise(world);
    } else {
        for (int slot = 0; slot < kMaxPlanes; ++slot)
            ClearErrors(world, slot);
    }
    if (HasDistanceRows(method)) {
        // Outside print mode 12, kMethodPairedFS fills only the distance row of black.
        const bool allRows = method != kMethodPairedFS || world.config.printMode == 12;
        for (int slot = 0; slot < kMaxPlanes; ++slot) {
            if (allRows || slot == kSlotK)
                FillDistances(world, slot, DistanceFill(world));
        }
    }
    // Both go together: with no last run to remember, the next advance must not clear anything
    // around it.
    world.band.errorRowsClear = 1;
    world.band.errorExtent = {};
}

void HTResetErrorRows(ILWorld& world)
{
    world.perConfig.rowCounter = 0;
    ILResetErrorCells(world);
}

// Has to be asked before HTAdvanceErrorRows, which sets errorRowsClear itself. The condition
// mirrors the blank branch there and must change with it.
bool ILAdvanceResetsRows(const ILWorld& world)
{
    return ILDiffusesErrors(world.mode.method) && world.band.extent.blank && !world.band.errorRowsClear;
}

void HTAdvanceErrorRows(ILWorld& world, ILErrorClears* deferred)
{
    if (!ILDiffusesErrors(world.mode.method))
        return;
    ILExtent& extent = world.band.extent;
    // Only the first blank row after ink pays for a reset; the following ones find the flag set
    // and return.
    if (extent.blank) {
        if (!world.band.errorRowsClear)
            ILResetErrorCells(world);
        return;
    }
    if (extent.firstPixel != 0) {
        // The offset into the input must move with the run. A run from pixel 24, 16 wide, with 3
        // bytes per pixel becomes 16, 24 wide, and its offset drops from 72 to 48. A run from
        // pixel 5 can widen by 5 only.
        const int32_t widen = std::min<int32_t>(8, extent.firstPixel);
        extent.firstPixel -= widen;
        extent.width += widen;
        extent.byteOffset -= widen * static_cast<int32_t>(world.band.input[0].step);
    }
    const ILExtent previous = world.band.errorExtent;
    if (!world.band.errorRowsClear) {
        // Clears the last run's part left of this one, then its part to the right. After 16 to 40,
        // a run of 24 to 56 clears 16 to 24 and nothing on the right. The min and max keep runs
        // that do not touch from clearing more than the last run: after 0 to 16, a run of 40 to 64
        // clears just 0 to 16.
        ClearStretch(world, previous.firstPixel, std::min(extent.firstPixel, previous.firstPixel + previous.width),
                     deferred);
        ClearStretch(world, std::max(extent.firstPixel + extent.width, previous.firstPixel),
                     previous.firstPixel + previous.width, deferred);
    }
    world.band.errorExtent = extent;
    world.band.errorRowsClear = 0;
    for (int slot = 0; slot < kMaxPlanes; ++slot) {
        const int32_t cell = CellOf(world, slot, extent.firstPixel);
        int16_t* errors = ErrorBase(world, slot);
        uint8_t* distances = DistanceBase(world, slot);
        // Skips the spare cell, so the cell before the run's first dot exists even when the run
        // starts at pixel 0.
        world.band.errorAt[slot] = errors != nullptr ? errors + 1 + cell : nullptr;
        world.band.distanceAt[slot] = distances != nullptr ? distances + cell : nullptr;
    }
}
