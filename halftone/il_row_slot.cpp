/*
 * Splits the halftoning of a raster row into up to three groups of planes that can run apart, each
 * row in a slot with its own copy of the ink and its own bit rows. ILRowLayout::Learn records the
 * raster's shape and the grouping, and ILRowRing::Prepare cuts one block of storage into slots of
 * that shape. For each row ILSetUpSlot comes first, then ILRunSlotGroup for the groups, then
 * ILDeliverSlot, which merges the slot into the raster. Bit rows must be clear when a row is set
 * up, so a used slot has to be delivered or cleared before its next row.
 */
#include "halftone/il_row_slot.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "halftone/il_planes.h"
#include "halftone/il_row_steps.h"

namespace {

// Below this many dots in a row the hand-offs cost more than the workers save (a row of
// 1000 pixels in four inks is about this).
constexpr uint32_t kDotsWorthThreads = 4096;

// Black alone; yellow alone unless the cyan routine writes it; the rest with cyan.
uint8_t GroupOf(const ILWorld& world, const ILPlaneDesc& plane)
{
    switch (InkSlotOf(plane.ink)) {
    case kSlotK:
        return 0;
    case kSlotY:
        // Yellow rows that the cyan routine writes must stay in cyan's group, or two groups would
        // write the same rows.
        return HTPartnerWritesPlane(world, plane) ? 1 : 2;
    default:
        return 1;
    }
}

bool SamePlane(const ILPlaneDesc& a, const ILPlaneDesc& b)
{
    return a.ink == b.ink && a.levels == b.levels && a.xResolution == b.xResolution &&
           a.yResolution == b.yResolution && a.calibration == b.calibration;
}

// Routines may look a little past either end of their run; the copy takes that along.
constexpr int32_t kInkMargin = 64;

// Copies the run to the same offsets, so firstPixel stays valid in the slot. With a width of 1000,
// a run of 200 from pixel 100 copies bytes 36 to 363. A run beyond the width copies nothing,
// because end is never below first. The rest of the slot's row keeps older ink.
void CopyRun(const ILRowBufferDesc& from, uint8_t* to)
{
    const int32_t width = static_cast<int32_t>(from.width);
    const int32_t first = std::clamp(from.firstPixel - kInkMargin, 0, width);
    const int32_t end = std::clamp(from.firstPixel + from.pixelCount + kInkMargin, first, width);
    std::memcpy(to + first, from.row + first, static_cast<size_t>(end - first));
}

void GroupPlanes(const ILRowLayout& layout, ILRowSlot& slot)
{
    std::fill(std::begin(slot.groupSizes), std::end(slot.groupSizes), uint8_t{0});
    for (uint16_t i = 0; i < layout.planeCount; ++i) {
        const ILPlaneState& p = slot.planes[i];
        if (p.skip || p.routine == nullptr)
            continue;
        const uint8_t g = layout.planeGroup[i];
        slot.groupPlanes[g][slot.groupSizes[g]++] = static_cast<uint8_t>(i);
    }
}

// Slots of two layouts share their storage when their rows have the same sizes.
bool SameSizes(const ILRowLayout& a, const ILRowLayout& b)
{
    // The lengths are not compared: the rooms decide the storage, and Prepare writes the new
    // lengths into the slots either way.
    return a.planeCount == b.planeCount && a.usedRows == b.usedRows &&
           std::equal(a.inkWidths, a.inkWidths + a.planeCount, b.inkWidths) &&
           std::equal(a.rooms, a.rooms + a.usedRows, b.rooms);
}

// ORs `count` bytes of `from` into `into` a word at a time: the bytes are read through the
// row records otherwise, and reloaded after every byte stored.
void OrBytes(uint8_t* into, const uint8_t* from, size_t count)
{
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, into + i, sizeof a);
        std::memcpy(&b, from + i, sizeof b);
        a |= b;
        std::memcpy(into + i, &a, sizeof a);
    }
    for (; i < count; ++i)
        into[i] |= from[i];
}

// Calls `use(row)` for every bit row the slot's planes described and wrote.
template <class Use>
void ForEachWrittenRow(const ILRowLayout& layout, const ILRowSlot& slot, Use use)
{
    if (!slot.planesSet)
        return;
    for (uint16_t i = 0; i < layout.planeCount; ++i) {
        if (slot.planes[i].skip)
            continue;
        for (uint16_t r = layout.firstRow[i]; r < layout.firstRow[i] + layout.describedRows[i]; ++r)
            use(r);
    }
}

} // namespace

bool ILRowLayout::Learn(const ILWorld& world, const KVRaster& raster)
{
    *this = {};
    if (raster.planes == nullptr || raster.rows == nullptr || raster.planeCount > kMaxPlanes)
        return false;
    planeCount = raster.planeCount;
    rowCount = raster.rowCount;
    xResolution = raster.xResolution;
    yResolution = raster.yResolution;
    // Every ink gets a group even when it has no plane, so that its error stretches are cleared by
    // exactly one group. A plane found below replaces the default of its ink.
    std::fill(std::begin(inkGroup), std::end(inkGroup), uint8_t{1});
    inkGroup[kSlotK] = 0;
    inkGroup[kSlotY] = 2;
    int rows = 0;
    for (uint16_t i = 0; i < planeCount; ++i) {
        const ILPlaneDesc& plane = raster.planes[i];
        planes[i] = plane;
        firstRow[i] = static_cast<uint16_t>(rows);
        describedRows[i] = static_cast<uint16_t>(HTDescribedRowsOfPlane(plane, raster));
        // Counts all rows of the plane, not just the described ones: two bit planes at twice the
        // raster's rate take 4 rows with 3 described, and the next plane starts 4 further on.
        rows += HTRowsOfPlane(plane, raster);
        twice[i] = plane.yResolution > raster.yResolution && !world.mode.altDiffusion;
        planeGroup[i] = GroupOf(world, plane);
        if (const int slot = InkSlotOf(plane.ink); slot >= 0)
            inkGroup[slot] = planeGroup[i];
        inkWidths[i] = world.inkRows[i].row != nullptr ? world.inkRows[i].width : 0;
    }
    if (rows > rowCount)
        return false; // the planes do not fit: every row fails on the caller's thread
    usedRows = static_cast<uint16_t>(rows);
    for (uint16_t i = 0; i < planeCount; ++i) {
        for (int b = 0; b < HTRowsOfPlane(planes[i], raster); ++b) {
            const int r = firstRow[i] + b;
            lengths[r] = raster.rows[r].length;
            rooms[r] = static_cast<uint16_t>(std::max<uint32_t>(lengths[r], HTBitRowReach(world, planes[i], b)));
        }
    }
    return true;
}

bool ILRowLayout::WorthThreads() const
{
    uint32_t dots = 0;
    for (uint16_t i = 0; i < planeCount; ++i)
        dots += inkWidths[i];
    return dots >= kDotsWorthThreads;
}

bool ILRowLayout::Matches(const KVRaster& raster) const
{
    if (raster.planes == nullptr || raster.rows == nullptr || raster.planeCount != planeCount ||
        raster.rowCount != rowCount || raster.xResolution != xResolution || raster.yResolution != yResolution)
        return false;
    for (uint16_t i = 0; i < planeCount; ++i) {
        if (!SamePlane(raster.planes[i], planes[i]))
            return false;
    }
    // Rows past usedRows belong to no plane and may differ. A null row is refused because
    // ILDeliverSlot writes through the pointer.
    for (uint16_t r = 0; r < usedRows; ++r) {
        if (raster.rows[r].length != lengths[r] || raster.rows[r].row == nullptr)
            return false;
    }
    return true;
}

bool ILRowRing::Prepare(const ILRowLayout& layout)
{
    // The bit rows are clear between bands; storage laid out anew is cleared whole.
    if (storage_.empty() || !SameSizes(layout, layout_)) {
        size_t perSlot = 0;
        for (uint16_t i = 0; i < layout.planeCount; ++i)
            perSlot += layout.inkWidths[i];
        for (uint16_t r = 0; r < layout.usedRows; ++r)
            perSlot += layout.rooms[r];
        try {
            storage_.assign(perSlot * kSlots + 1, 0); // never empty once prepared
        } catch (const std::bad_alloc&) {
            // Empty storage makes the next call allocate again, even if its layout has the sizes
            // still held in layout_.
            storage_.clear();
            return false;
        }
    }
    // Stored before the slots are built, because their rasters point at the planes of this copy
    // and not at the caller's layout.
    layout_ = layout;
    uint8_t* at = storage_.data();
    for (ILRowSlot& slot : slots_) {
        slot = {};
        for (uint16_t i = 0; i < layout.planeCount; ++i) {
            slot.ink[i] = layout.inkWidths[i] != 0 ? at : nullptr;
            at += layout.inkWidths[i];
        }
        for (uint16_t r = 0; r < layout.usedRows; ++r) {
            slot.rows[r] = {at, layout.lengths[r], 0, 0, 0};
            at += layout.rooms[r];
        }
        slot.raster = {layout_.planes, slot.rows, layout.rowCount, layout.planeCount, layout.xResolution,
                       layout.yResolution};
    }
    return true;
}

void ILSetUpSlot(ILWorld& world, const ILRowLayout& layout, ILRowSlot& slot)
{
    ILConvertRow(world);
    uint8_t* shared[kMaxPlanes] = {};
    for (uint16_t i = 0; i < layout.planeCount; ++i) {
        ILRowBufferDesc& converted = world.inkRows[i];
        shared[i] = converted.row;
        if (converted.row == nullptr || slot.ink[i] == nullptr)
            continue;
        CopyRun(converted, slot.ink[i]);
        // The planes are set up while inkRows points at the slot's copy, so converting the next
        // row into the shared buffer does not disturb this one.
        converted.row = slot.ink[i];
    }
    world.raster = &slot.raster;
    slot.status = HTSetupPlanes(world);
    // The shared buffers are put back on failure too, or a later conversion would go into this
    // slot's ink.
    for (uint16_t i = 0; i < layout.planeCount; ++i)
        world.inkRows[i].row = shared[i];
    slot.planesSet = slot.status >= 0;
    if (!slot.planesSet)
        return;
    std::copy(std::begin(world.planeStates), std::end(world.planeStates), slot.planes);
    std::copy(std::begin(world.inkIndex), std::end(world.inkIndex), slot.inkIndex);
    GroupPlanes(layout, slot);
}

void ILRunSlotGroup(const ILWorld& world, const ILRowLayout& layout, ILRowSlot& slot, int group)
{
    // Clears come before the routines and run even when the setup failed. Each group touches only
    // the inks assigned to it.
    for (int c = 0; c < slot.clears.count; ++c) {
        const ILErrorClears::Stretch& s = slot.clears.stretches[c];
        for (int ink = 0; ink < kMaxPlanes; ++ink) {
            if (layout.inkGroup[ink] == group)
                ILClearErrorStretch(world, ink, s.from, s.to);
        }
    }
    if (!slot.planesSet)
        return;
    const bool modulated = world.mode.method == kMethodModulated;
    for (int k = 0; k < slot.groupSizes[group]; ++k) {
        const uint8_t i = slot.groupPlanes[group][k];
        HTRunPlane(slot.planes, slot.inkIndex, i, layout.twice[i] != 0, modulated);
    }
}

void ILDeliverSlot(const ILRowLayout& layout, ILRowSlot& slot, KVRaster& raster)
{
    ForEachWrittenRow(layout, slot, [&](uint16_t r) {
        ILOutputRowDesc& out = raster.rows[r];
        const ILOutputRowDesc& own = slot.rows[r];
        out.firstByte = own.firstByte;
        out.byteCount = own.byteCount;
        // Up to the last byte the routines wrote, in the raster's room as on one thread.
        const size_t written = std::max<size_t>(own.length, size_t{own.firstByte} + own.byteCount);
        // ORing keeps bits already in the raster's row. With a length of 125, firstByte 120 and
        // byteCount 6, 126 bytes are merged if the room holds that many.
        OrBytes(out.row, own.row, std::min<size_t>(written, layout.rooms[r]));
    });
    ILClearSlot(layout, slot);
}

// Zeroes the full room of each row. planesSet is reset last because ForEachWrittenRow visits
// nothing once it is 0, which also makes a second call do nothing.
void ILClearSlot(const ILRowLayout& layout, ILRowSlot& slot)
{
    ForEachWrittenRow(layout, slot, [&](uint16_t r) { std::memset(slot.rows[r].row, 0, layout.rooms[r]); });
    slot.planesSet = 0;
}
