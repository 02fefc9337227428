#pragma once
// The rows of the run-ahead pipeline: the layout of the rasters a band lends, and a ring of
// row slots, each holding one set-up output row with private copies of what its routines
// read and write (converted ink rows, plane states, output bit rows). Error rows are not
// copied: each plane group owns its ink slots' rows and diffuses its rows in order.
#include <cstdint>
#include <vector>

#include "halftone/il_error_rows.h"
#include "halftone/il_world.h"

// Plane groups whose routines share no state: black; cyan and magenta with the light inks
// (and yellow when their routine writes it); yellow.
inline constexpr int kILPlaneGroups = 3;
// Every bit row a raster of the configuration can use: 3 bit planes, twice over, per plane.
inline constexpr int kILMaxRasterRows = 6 * kMaxPlanes;

// The shape of the rasters of a band, learnt from the first one the engine lends.
struct ILRowLayout {
    ILPlaneDesc planes[kMaxPlanes];
    uint16_t planeCount;
    uint16_t rowCount;
    uint16_t xResolution;
    uint16_t yResolution;
    uint16_t usedRows; // the bit rows the planes take, from the first
    uint16_t lengths[kILMaxRasterRows];
    // The bytes each private bit row takes: its length, and the last partial byte of dots
    // past it, which would otherwise land in the next row (another plane group's) or in the
    // next slot's converted rows.
    uint16_t rooms[kILMaxRasterRows];
    uint16_t firstRow[kMaxPlanes];   // by plane
    uint16_t describedRows[kMaxPlanes]; // the rows of a plane its set-up describes
    uint8_t twice[kMaxPlanes];        // by plane: its routine runs twice per row
    uint8_t planeGroup[kMaxPlanes];   // by plane
    uint8_t inkGroup[kMaxPlanes];     // by ink slot: the group whose routines use its error rows
    uint32_t inkWidths[kMaxPlanes];   // bytes of the converted rows, by plane

    // False for a raster the pipeline cannot stand in for (the band stays on one thread).
    bool Learn(const ILWorld& world, const KVRaster& raster);
    // Rows wide enough that handing them to other threads saves more than it costs.
    bool WorthThreads() const;
    // The raster has the planes, rows and row lengths learnt.
    bool Matches(const KVRaster& raster) const;
};

struct ILRowSlot {
    int32_t status;   // of the set-up; the row goes out with it
    uint32_t planesSet; // 0: blank or failed, nothing to run or hand over
    ILErrorClears clears; // error cells to clear before the row is diffused
    ILPlaneState planes[kMaxPlanes];
    uint16_t inkIndex[kMaxPlanes];
    uint8_t groupPlanes[kILPlaneGroups][kMaxPlanes];
    uint8_t groupSizes[kILPlaneGroups];
    uint8_t* ink[kMaxPlanes]; // private converted rows, by plane
    ILOutputRowDesc rows[kILMaxRasterRows]; // private bit rows
    KVRaster raster; // the learnt layout over the private rows
};

// The ring of slots, its storage made when a band's layout needs more and kept for the job.
class ILRowRing {
public:
    static constexpr uint32_t kSlots = 32;

    // False when there is no memory for the layout.
    bool Prepare(const ILRowLayout& layout);
    ILRowSlot& operator[](uint64_t row) { return slots_[row % kSlots]; }

private:
    std::vector<uint8_t> storage_;
    ILRowSlot slots_[kSlots] = {};
    ILRowLayout layout_ = {};
};

// Sets the world's current row up into a slot: the converted runs copied, the planes set
// up over the slot's rows, the states kept; the world's rows stay where they were.
void ILSetUpSlot(ILWorld& world, const ILRowLayout& layout, ILRowSlot& slot);
// Diffuses the planes of one group of a slot (after its error clears).
void ILRunSlotGroup(const ILWorld& world, const ILRowLayout& layout, ILRowSlot& slot, int group);
// Puts the slot's rows into a raster of the learnt layout (its bits ORed in, as the routines
// would have) and clears the slot's rows for their next use.
void ILDeliverSlot(const ILRowLayout& layout, ILRowSlot& slot, KVRaster& raster);
// Clears the slot's rows of a row that is not handed over.
void ILClearSlot(const ILRowLayout& layout, ILRowSlot& slot);
