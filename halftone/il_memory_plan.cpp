/*
 * Works out which buffers and tables a configuration needs, and either adds up their bytes or
 * allocates and loads them. ILPlanMemory validates the planes, derives the row widths and sends
 * one Plan through a fixed series of steps, which ends at the first negative status. Both uses
 * share that series, so a block added to a step is normally counted and allocated alike. The steps
 * read the method and record ids from world.mode, which must be filled in beforehand, and the
 * allocating run also leaves the matrix header in world.band.
 */
#include "halftone/il_configuration.h"

#include "halftone/il_blocks.h"
#include "halftone/il_converter.h"
#include "halftone/il_geometry.h"
#include "halftone/il_resources.h"

namespace {

constexpr uint32_t kPaletteBytes = 256 * 4;
constexpr uint32_t kMatrixHeaderBytes = 5;
// Converted rows carry a word of slack for the whole-word clearing of the converters.
constexpr uint32_t kRowSlack = 8;

// Rounds up to whole bytes of one-bit output: 1201 becomes 1208, while 1200 and 0 stay as they
// are.
uint32_t RoundUpTo8(uint32_t dots)
{
    return (dots + 7) & ~7u;
}

// Counts or allocates; the tables that only matter when a band runs are skipped when
// counting.
class Plan {
public:
    Plan(ILWorld& world, bool allocate) : world_(world), allocate_(allocate) {}
    bool allocating() const { return allocate_; }
    uint32_t bytes() const { return bytes_; }

    // Counting cannot fail here. The bytes are added before the allocation is tried, so the sum
    // includes a buffer whose allocation then fails.
    int32_t Buffer(ILBlockId id, uint32_t bytes)
    {
        bytes_ += bytes;
        return allocate_ ? ILAllocBuffer(world_, id, bytes) : kILOk;
    }
    // minBytes matters only when loading; counting takes the size the resource reports. An
    // allocating run adds nothing to the sum here, so its total leaves the tables out.
    int32_t Table(ILBlockId id, uint16_t resource, uint32_t minBytes)
    {
        if (allocate_)
            return ILLoadTable(world_, id, resource, minBytes);
        uint32_t size = 0;
        const int32_t status = ILTableSize(resource, &size);
        bytes_ += size;
        return status;
    }
    // Adds bytes for which the plan makes no block of its own, in both kinds of run.
    void Count(uint32_t bytes) { bytes_ += bytes; }

private:
    ILWorld& world_;
    bool allocate_;
    uint32_t bytes_ = 0;
};

// The methods that carry an error from dot to dot and therefore need error rows.
bool IsDiffusion(uint32_t method)
{
    switch (method) {
    case kMethodDiffuse: case kMethodLevels3: case kMethodFloydSteinberg: case kMethodPaired:
    case kMethodPairedFS: case kMethodModulated:
        return true;
    default:
        return false;
    }
}

bool HasBlack(const ILGeometry& g)
{
    return g.planeSet != kPlaneSetCMY;
}

bool HasColour(const ILGeometry& g)
{
    return g.planeSet != kPlaneSetK;
}

// Dots in one output row, already rounded up to a multiple of eight. Black and colour are kept
// apart because their horizontal factors can differ.
struct Widths {
    uint32_t k;
    uint32_t colour;
};

// Converted ink rows, one byte per dot; the converters write black into the row that
// feeds the black plane.
int32_t InkRows(Plan& plan, const ILConfiguration& c, const ILWorld& world, Widths w)
{
    // Only this row takes the black width. With 4800 black and 2400 colour dots it gets 4808 bytes
    // and each other row 2408.
    const int blackRow = ILRowOfInk(world, kSlotK);
    for (uint16_t i = 0; i < c.planeCount; ++i) {
        const uint32_t dots = i == blackRow ? w.k : w.colour;
        if (const int32_t status = plan.Buffer(static_cast<ILBlockId>(kBlockInkRow0 + i), dots + kRowSlack); status < 0)
            return status;
    }
    return kILOk;
}

// Loads an even and an odd table for black, for colour or for both, wherever the resolution is not
// square. At 1200 x 600 one resource fills both blocks, so code that picks a block by parity needs
// no special case. These tables are left out of the counted size.
int32_t SplitTables(Plan& plan, const ILGeometry& g)
{
    if (!plan.allocating())
        return kILOk;
    int32_t status = kILOk;
    if (HasBlack(g) && g.kNonSquare) {
        const bool wide = g.kXRes == 1200 && g.kYRes == 600;
        status = plan.Table(kBlockSplitKEven, wide ? kResSplitK1200 : kResSplitKEven, kByteMapBytes);
        if (status >= 0)
            status = plan.Table(kBlockSplitKOdd, wide ? kResSplitK1200 : kResSplitKOdd, kByteMapBytes);
    }
    if (status >= 0 && HasColour(g) && g.cNonSquare) {
        const bool wide = g.cXRes == 1200 && g.cYRes == 600;
        status = plan.Table(kBlockSplitColourEven, wide ? kResSplitColour1200 : kResSplitColourEven, kByteMapBytes);
        if (status >= 0)
            status = plan.Table(kBlockSplitColourOdd, wide ? kResSplitColour1200 : kResSplitColourOdd, kByteMapBytes);
    }
    return status;
}

// The threshold matrix of the method; 0 when it has none, -1 for an unknown method.
int32_t MatrixOf(uint32_t method)
{
    switch (method) {
    case kMethodDither:
        return kResDitherMatrix;
    case kMethodDiffuse: case kMethodFloydSteinberg: case kMethodPaired: case kMethodPairedFS:
        return kResDiffusionMatrix;
    case kMethodLevels2: case kMethodLevels3:
        return kResMatrixMethod23;
    case kMethodDither7:
        return kResMatrixMethod7;
    case kMethodCluster:
        return kResClusterMatrix;
    case kMethodModulated:
        return 0;
    default:
        return -1;
    }
}

// A matrix must hold the rows its header announces.
int32_t Matrix(Plan& plan, ILWorld& world, uint32_t method)
{
    // This step is where an unknown method is refused. The later steps take a method they do not
    // list as one that needs nothing, so a new method must be added to MatrixOf as well as to
    // them.
    const int32_t id = MatrixOf(method);
    if (id < 0)
        return kILRefused;
    if (id == 0)
        return kILOk;
    // Only the header is demanded at this point, since the full length is not known until the
    // header has been read.
    const int32_t status = plan.Table(kBlockMatrix, static_cast<uint16_t>(id), kMatrixHeaderBytes);
    if (status < 0 || !plan.allocating())
        return status;
    // The resource is loaded a second time through a scoped table, just to read its header.
    ScopedTable matrix;
    if (const int32_t loaded = matrix.Load(static_cast<uint16_t>(id), kMatrixHeaderBytes); loaded < 0)
        return loaded;
    // The first byte is the row count less one, so 1 to 256 rows can be expressed. A header of 63
    // and 64 means 64 rows of 64 bytes, and the resource must hold at least 64 * 64 + 5 = 4101
    // bytes.
    const uint32_t rows = matrix.data()[0] + 1u;
    const uint32_t width = matrix.data()[1];
    const bool whole = width >= 8 && rows * width + kMatrixHeaderBytes <= matrix.size();
    // The three phase bytes serve black, the cyan inks and the remaining inks, in that order, when
    // the planes are set up.
    world.band.matrix = {static_cast<uint16_t>(rows - 1), static_cast<uint16_t>(width),
                         {matrix.data()[2], matrix.data()[3], matrix.data()[4]}};
    return whole ? kILOk : kILNoResource;
}

// Unlike the split and level tables, these are part of the counted size. The modulated method
// takes weights, thresholds and a mask in place of the single diffusion table.
int32_t DiffusionTables(Plan& plan, uint32_t method)
{
    switch (method) {
    case kMethodDiffuse: case kMethodFloydSteinberg: case kMethodPaired: case kMethodPairedFS:
        return plan.Table(kBlockDiffusionTable, kResDiffusionTable, kDiffusionTableBytes);
    case kMethodLevels3:
        return plan.Table(kBlockDiffusionTable, kResDiffusionTable3, kDiffusionTableBytes);
    case kMethodModulated: {
        int32_t status = plan.Table(kBlockWeights, kResModulationWeights, kWeightsBytes);
        if (status >= 0)
            status = plan.Table(kBlockThresholds, kResModulationThresholds, kThresholdPairBytes);
        if (status >= 0)
            status = plan.Table(kBlockMask, kResModulationMask, kMaskBytes);
        return status;
    }
    default:
        return kILOk;
    }
}

// Error rows (16-bit cells with a spare cell on each side) and distance rows (a byte per
// dot and one more), sized for the row rounded up to whole bytes of output. Method 6
// spaces black dots only.
int32_t ErrorRows(Plan& plan, const ILGeometry& g, uint32_t method, Widths w)
{
    // For 4800 dots an error row takes (4800 + 2) * 2 = 9604 bytes and a distance row 4801.
    const bool errors = IsDiffusion(method);
    const bool distances = method == kMethodLevels3 || method == kMethodFloydSteinberg || method == kMethodPairedFS;
    const bool colourDistances = distances && method != kMethodPairedFS;
    int32_t status = kILOk;
    for (int slot = kSlotK; slot <= kSlotY && status >= 0; ++slot) {
        const bool black = slot == kSlotK;
        // A plane set without black, or without colour, gets no rows for the slots it lacks.
        if (black ? !HasBlack(g) : !HasColour(g))
            continue;
        const uint32_t dots = RoundUpTo8(black ? w.k : w.colour);
        if (errors)
            status = plan.Buffer(static_cast<ILBlockId>(kBlockErrorRow0 + slot), (dots + 2) * 2);
        if (status >= 0 && (black ? distances : colourDistances))
            status = plan.Buffer(static_cast<ILBlockId>(kBlockDistanceRow0 + slot), dots + 1);
    }
    return status;
}

// The level table of a multi-level dither plane.
uint16_t LevelTableFor(uint16_t levels, uint16_t x, uint16_t y)
{
    switch (levels) {
    case 3:
        return kResLevels3;
    case 4:
        return x == 600 && y == 600 ? kResLevels4 : kResLevelsEven4;
    default:
        return 0;
    }
}

// Only the three dither methods use level tables. A black plane without one still yields kILOk, so
// the colour table is tried regardless.
int32_t LevelTables(Plan& plan, const ILGeometry& g, uint32_t method)
{
    if (!plan.allocating())
        return kILOk;
    if (method != kMethodDither && method != kMethodDither7 && method != kMethodCluster)
        return kILOk;
    const uint16_t k = HasBlack(g) ? LevelTableFor(g.kLevels, g.kXRes, g.kYRes) : 0;
    const uint16_t colour = HasColour(g) ? LevelTableFor(g.cLevels, g.cXRes, g.cYRes) : 0;
    int32_t status = k != 0 ? plan.Table(kBlockLevelsK, k, kLevelTableBytes) : kILOk;
    if (status >= 0 && colour != 0)
        status = plan.Table(kBlockLevelsColour, colour, kLevelTableBytes);
    return status;
}

// Loads the records that the mode settings name, for black and for colour separately. The
// three-level and Floyd-Steinberg methods have error rows but no record. Counting runs through
// here too.
int32_t DiffusionRecords(Plan& plan, const ILWorld& world)
{
    const uint32_t method = world.mode.method;
    const bool records = method == kMethodDiffuse || method == kMethodPaired || method == kMethodPairedFS ||
                         method == kMethodModulated;
    if (!records)
        return kILOk;
    const ILGeometry& g = world.geometry;
    // The joint routine of 1200 dpi colour reads the long form.
    const bool wide = method == kMethodModulated && g.cXRes >= 1200;
    int32_t status = kILOk;
    if (HasBlack(g))
        status = plan.Table(kBlockRecordK, world.mode.kRecordId, kShortRecordBytes);
    if (status >= 0 && HasColour(g))
        status = plan.Table(kBlockRecordColour, world.mode.colourRecordId, wide ? kLongRecordBytes : kShortRecordBytes);
    return status;
}

} // namespace

// Returns kILOk with the byte total in count, or a negative status with count at 0. A counting run
// creates no blocks; an allocating run that fails releases the configuration, so the caller is not
// left with half of its blocks.
int32_t ILPlanMemory(ILWorld& world, const ILConfiguration& c, uint32_t* count, bool allocate)
{
    *count = 0;
    if (!ILValidatePlanes(world, c))
        return kILRefused;
    const ILGeometry& g = world.geometry;
    // The factor is widened first so that the product is formed in unsigned 32 bits. A factor of 2
    // and a row of 2401 pixels give 4802 dots, rounded up to 4808. The limit is tested on the
    // rounded widths, before anything is allocated.
    const Widths w{RoundUpTo8(uint32_t{g.kTotalXFactor} * c.rowWidth), RoundUpTo8(uint32_t{g.cTotalXFactor} * c.rowWidth)};
    if (w.k > kMaxRowDots || w.colour > kMaxRowDots)
        return kILRefused;
    Plan plan(world, allocate);
    const uint32_t method = world.mode.method;
    int32_t status = InkRows(plan, c, world, w);
    if (status >= 0)
        status = SplitTables(plan, g);
    if (status >= 0)
        status = Matrix(plan, world, method);
    if (status >= 0)
        status = DiffusionTables(plan, method);
    if (status >= 0)
        status = ErrorRows(plan, g, method, w);
    if (status >= 0)
        status = LevelTables(plan, g, method);
    if (status >= 0)
        status = DiffusionRecords(plan, world);
    // The palette is counted for indexed input but not allocated by this plan.
    if (c.inputFormat == kInputIndex8)
        plan.Count(kPaletteBytes);
    // Whichever step failed, the blocks made by the earlier ones are given back here.
    if (status < 0) {
        if (allocate)
            ILReleaseConfiguration(world);
        return status;
    }
    *count = plan.bytes();
    return kILOk;
}
