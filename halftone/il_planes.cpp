/*
 * Prepares the state of each plane for the row routines and then runs them. HTSetupPlanes checks
 * the raster against the configuration, fills world.planeStates and the output row descriptors,
 * exchanges cyan and magenta pointers, and last drops routines whose partner planes are not ready.
 * Those last two steps read the states of other planes, so they must follow the loop that fills
 * them. HTPlanesRun works from the prepared states, running some planes twice to fill two output
 * rows for one input row.
 */
#include "halftone/il_planes.h"

#include <algorithm>

#include "halftone/ht_routines.h"
#include "halftone/il_converter.h"
#include "halftone/il_random.h"


namespace {

// Cyan and magenta are partners, and so are the light inks.
int PartnerSlot(int slot)
{
    // Inks without a partner, and unknown ones, fall back to black, so the result can always index
    // inkIndex.
    switch (slot) {
    case kSlotC:
        return kSlotM;
    case kSlotM:
        return kSlotC;
    case kSlotLightC:
        return kSlotLightM;
    case kSlotLightM:
        return kSlotLightC;
    default:
        return kSlotK;
    }
}

// Bits needed to hold a level: two levels take 1, three or four take 2, and more take 3.
int BitPlanes(uint16_t levels)
{
    return levels > 4 ? 3 : levels > 2 ? 2 : 1;
}

// The matrix rows and phase of a plane: K, C and c use their own phase, the others the
// second colour phase.
void SetMatrix(const ILWorld& world, ILPlaneState& p, int slot)
{
    const ILBandBlock& band = world.band;
    const bool black = slot == kSlotK;
    const bool cyan = slot == kSlotC || slot == kSlotLightC;
    const ILMatrixHeader& m = band.matrix;
    // Black has two matrix rows of its own. Colour has one row per phase, stored in both entries
    // so that either can be read.
    const uint8_t* row = black ? band.matrixRowK[0] : band.matrixRowColour[cyan ? 0 : 1];
    p.matrixRows[0] = row;
    p.matrixRows[1] = black ? band.matrixRowK[1] : row;
    p.matrixPhase = m.phases[black ? 0 : cyan ? 1 : 2];
    p.matrixWidth = m.width;
    p.matrixHeightMinus1 = m.heightMinus1;
}

// Black has its own level table and record and all colours share the other pair, while phases,
// error rows and distance rows are separate for each slot. The slot is used as an index, so it
// must not be negative.
void SetTables(const ILWorld& world, ILPlaneState& p, int slot)
{
    const bool black = slot == kSlotK;
    p.levelTable = Locked(world, black ? kBlockLevelsK : kBlockLevelsColour);
    p.record = Locked(world, black ? kBlockRecordK : kBlockRecordColour);
    p.diffusionTable = Locked(world, kBlockDiffusionTable);
    p.weights = Locked(world, kBlockWeights);
    p.thresholds = Locked(world, kBlockThresholds);
    p.mask = Locked(world, kBlockMask);
    p.phaseRow = world.band.phases[slot].row;
    p.phaseColumn = world.band.phases[slot].column;
    p.errorRow = world.band.errorAt[slot];
    p.distanceRow = world.band.distanceAt[slot];
}

// Bytes of bit row b per byte of dots: the first two rows are replicated.
int32_t RowScale(const ILWorld& world, bool black, int b)
{
    return b < 2 ? (black ? world.geometry.kReplication : world.geometry.cReplication) : 1;
}

// The output rows of a plane: the extent of its dots in bytes, written into its row
// descriptors, and the bit-row pointers at the first byte.
void SetOutput(const ILWorld& world, ILPlaneState& p, ILOutputRowDesc* rows, int count, bool black)
{
    // Pointers are cleared first so that a bit row without a descriptor stays null, which is what
    // Ready looks for.
    for (int b = 0; b < 3; ++b)
        p.bitRows[b] = nullptr;
    // A plane may own up to six rows, but only three have a place in bitRows and only those are
    // described here.
    for (int b = 0; b < count && b < 3; ++b) {
        const int32_t scale = RowScale(world, black, b);
        // Multiplying before dividing keeps part bytes: at scale 2, first dot 12 gives 24 / 8 =
        // byte 3, where dividing first would give 2.
        rows[b].firstByte = static_cast<uint16_t>(scale * p.firstDot / 8);
        rows[b].byteCount = static_cast<uint16_t>(scale * p.dotCount / 8);
        p.bitRows[b] = rows[b].row + rows[b].firstByte;
    }
}

// Fills the state of plane i from the raster, the converted row and the geometry. The fields up to
// the skip test are set for every plane, so a skipped plane keeps no routine or partner pointer
// from an earlier setup.
void SetUpPlane(ILWorld& world, int i, ILOutputRowDesc* rows, int rowCount)
{
    const KVRaster& raster = *world.raster;
    const ILPlaneDesc& desc = raster.planes[i];
    ILPlaneState& p = world.planeStates[i];
    const ILRowBufferDesc& converted = world.inkRows[i];
    const int slot = InkSlotOf(desc.ink);
    const bool black = slot == kSlotK;
    p.ink = desc.ink;
    p.pairFlag = slot == kSlotC || slot == kSlotM;
    p.partner = static_cast<uint8_t>(world.inkIndex[PartnerSlot(slot)]);
    p.firstDot = converted.firstPixel;
    p.dotCount = converted.pixelCount;
    // The input pointer already stands on the first converted pixel, so routines count dots from
    // 0.
    p.input = converted.row != nullptr ? converted.row + converted.firstPixel : nullptr;
    p.skip = p.dotCount == 0 || slot < 0 || p.input == nullptr || (black && world.mode.kEnable == 0);
    p.levels = desc.levels;
    p.square = desc.xResolution == desc.yResolution;
    p.kind = black ? 3 : 4;
    // One random number is drawn per plane even if it is skipped, so blank planes do not shift the
    // sequence for the others.
    p.randomByte = static_cast<uint16_t>(ILRandom() & 255);
    p.secondPass = 0;
    // A plane with finer rows than the raster starts at 1, because a second pass covers the other
    // direction. The others alternate from one setup to the next.
    p.direction = desc.yResolution > raster.yResolution ? 1 : (world.band.directionCounter & 1);
    p.partnerInput = nullptr;
    p.partnerDistance = nullptr;
    p.routine = nullptr;
    if (p.skip)
        return;
    SetOutput(world, p, rows, rowCount, black);
    SetMatrix(world, p, slot);
    SetTables(world, p, slot);
    // The routine is selected last, once the levels, tables and output rows are in place. The
    // partner pointers are still null at this point.
    HTSelectRowRoutine(world, p);
}

// Method 4 couples cyan and magenta: each sees the other's ink and distances.
void CoupleCyanMagenta(ILWorld& world)
{
    const KVRaster& raster = *world.raster;
    if (world.mode.method != kMethodFloydSteinberg || raster.planeCount < 2)
        return;
    ILPlaneState& c = world.planeStates[world.inkIndex[kSlotC]];
    ILPlaneState& m = world.planeStates[world.inkIndex[kSlotM]];
    // Confirms that both indices really lead to these inks before any pointers are exchanged.
    if (c.ink != kInkCyan || m.ink != kInkMagenta)
        return;
    c.partnerInput = m.input;
    c.partnerDistance = m.distanceRow;
    m.partnerInput = c.input;
    m.partnerDistance = c.distanceRow;
}

// A plane another plane's routine writes must be set up for it, with the bit rows it
// writes.
bool Ready(const ILPlaneState& p, int bitPlanes)
{
    if (p.skip || p.input == nullptr || p.errorRow == nullptr)
        return false;
    for (int b = 0; b < bitPlanes; ++b) {
        if (p.bitRows[b] == nullptr)
            return false;
    }
    return true;
}

// Bit rows that a joint routine writes in each plane it serves. Routines not listed count as one.
int BitPlanesWritten(ILRowRoutine r)
{
    if (r == HTRowDiffusePairMulti8 || r == HTRowModulatedPairMulti8)
        return 3;
    if (r == HTRowDiffusePairMulti || r == HTRowModulatedPairMulti || r == HTRowModulatedTripleMulti)
        return 2;
    return 1;
}

// The planes a routine writes besides (or instead of) its own.
bool PartnersReady(const ILWorld& world, uint16_t index)
{
    // Tells whether every other plane that this plane's routine writes can take its output. A new
    // joint routine must be listed here and in BitPlanesWritten, or it would run without this
    // check.
    const ILPlaneState& p = world.planeStates[index];
    const ILRowRoutine r = p.routine;
    const ILPlaneState* planes = world.planeStates;
    const uint16_t* ink = world.inkIndex;
    const int bits = BitPlanesWritten(r);
    // A one-bit routine's second pass writes the partners' second output rows.
    const bool secondPass = world.raster->planes[index].yResolution > world.raster->yResolution;
    // A one-bit routine on a plane of doubled vertical resolution needs two rows, the second being
    // bitRows[1].
    const int rowsNeeded = bits == 1 && secondPass ? 2 : bits;
    if (r == HTRowDiffusePair || r == HTRowDiffusePairMulti8)
        return Ready(planes[ink[kSlotC]], rowsNeeded) && Ready(planes[ink[kSlotM]], rowsNeeded);
    if (r == HTRowModulatedTriple || r == HTRowModulatedTripleMulti)
        return Ready(planes[ink[kSlotC]], rowsNeeded) && Ready(planes[ink[kSlotM]], rowsNeeded) &&
               Ready(planes[ink[kSlotY]], rowsNeeded);
    // These routines work with the one partner recorded in the state, so they serve the light inks
    // as well as cyan and magenta.
    if (r == HTRowDiffusePairMulti || r == HTRowModulatedPair || r == HTRowModulatedPairMulti ||
        r == HTRowModulatedPairMulti8)
        return Ready(planes[p.partner], rowsNeeded);
    return true;
}

// Clearing the routine keeps the plane from running. Ready does not look at routines, so the order
// in which planes are checked makes no difference.
void CheckPartners(ILWorld& world)
{
    for (uint16_t i = 0; i < world.raster->planeCount; ++i) {
        ILPlaneState& p = world.planeStates[i];
        if (p.routine != nullptr && !PartnersReady(world, i))
            p.routine = nullptr;
    }
}

} // namespace

// Four levels at twice the raster's vertical resolution take 2 * 2 = 4 rows.
int HTRowsOfPlane(const ILPlaneDesc& plane, const KVRaster& raster)
{
    return BitPlanes(plane.levels) * (plane.yResolution > raster.yResolution ? 2 : 1);
}

// Of those four rows, the first three get a descriptor extent.
int HTDescribedRowsOfPlane(const ILPlaneDesc& plane, const KVRaster& raster)
{
    return std::min(HTRowsOfPlane(plane, raster), 3);
}

// Bytes a bit row can cover for the full configured width. With factor 2 and 601 pixels, 1202 dots
// need 151 bytes; a replication of 2 makes that 302 for the first two rows, while the third stays
// at 151.
uint32_t HTBitRowReach(const ILWorld& world, const ILPlaneDesc& plane, int bitRow)
{
    const bool black = InkSlotOf(plane.ink) == kSlotK;
    const uint32_t factor = black ? world.geometry.kTotalXFactor : world.geometry.cTotalXFactor;
    const uint32_t wholeBytes = (factor * world.config.rowWidth + 7) / 8;
    return static_cast<uint32_t>(RowScale(world, black, bitRow)) * wholeBytes;
}

namespace {

// The raster must have the configuration's planes, each plane in the place of the converted
// row of its ink, and a row descriptor for every bit row.
bool Fits(const ILWorld& world, const KVRaster& raster)
{
    // Fewer planes than configured are accepted, more are not. Inks without a slot skip the place
    // check but their rows still count.
    if (raster.planes == nullptr || raster.rows == nullptr || raster.planeCount > world.config.planeCount)
        return false;
    int rows = 0;
    for (uint16_t i = 0; i < raster.planeCount; ++i) {
        const int slot = InkSlotOf(raster.planes[i].ink);
        if (slot >= 0 && ILRowOfInk(world, slot) != i)
            return false;
        rows += HTRowsOfPlane(raster.planes[i], raster);
    }
    return rows <= raster.rowCount;
}

} // namespace

// Refuses an unsuitable raster before changing any state, so the direction does not advance for
// it.
int32_t HTSetupPlanes(ILWorld& world)
{
    const KVRaster& raster = *world.raster;
    if (!Fits(world, raster))
        return kILRefused;
    // The wrap from 65535 to 0 keeps odd and even alternating, and only the lowest bit is used for
    // the direction.
    world.band.directionCounter = (world.band.directionCounter + 1) & 0xFFFF;
    int first = 0;
    for (uint16_t i = 0; i < raster.planeCount; ++i) {
        const int count = HTRowsOfPlane(raster.planes[i], raster);
        SetUpPlane(world, i, raster.rows + first, count);
        // Descriptors lie in plane order, and the step is the full row count, including rows
        // beyond the three described.
        first += count;
    }
    CoupleCyanMagenta(world);
    CheckPartners(world);
    return kILOk;
}

// Runs one plane, with a second pass in the opposite direction when twice is set. That pass leaves
// direction, secondPass and phaseRow changed, so the states must be set up anew before the next
// run.
void HTRunPlane(ILPlaneState* planes, const uint16_t* inkIndex, uint16_t i, bool twice, bool modulated)
{
    ILPlaneState& p = planes[i];
    if (p.skip || p.routine == nullptr)
        return;
    p.routine(planes, i, inkIndex);
    if (twice) {
        p.direction = p.direction == 1 ? 0 : 1;
        p.secondPass = 1;
        // The modulated method moves one phase row on for the second output row, wrapping from 127
        // to 0.
        if (modulated)
            p.phaseRow = (p.phaseRow + 1) & 127;
        p.routine(planes, i, inkIndex);
    }
}

// A finer vertical resolution normally means two passes, but alternative diffusion keeps the plane
// to one.
bool HTRunsTwice(const ILWorld& world, uint16_t i)
{
    const KVRaster& raster = *world.raster;
    return raster.planes[i].yResolution > raster.yResolution && !world.mode.altDiffusion;
}

// Runs the planes in raster order. Skipped planes and those whose routine was cleared during setup
// pass through without effect.
void HTPlanesRun(ILWorld& world)
{
    const bool modulated = world.mode.method == kMethodModulated;
    for (uint16_t i = 0; i < world.raster->planeCount; ++i)
        HTRunPlane(world.planeStates, world.inkIndex, i, HTRunsTwice(world, i), modulated);
}
