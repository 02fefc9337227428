// Taking rows in, building their solid-black rows and finishing the held row.
#include <algorithm>
#include <cstring>

#include "engine/imaging/trim_row.h"
#include "engine/kfilter/kf_context.h"
#include "engine/kfilter/kf_filter.h"

namespace qx::kfilter {
namespace {

// Every row call passes through here. Alignment is checked before the mark is read, and a context
// that KFDeinit has closed gives null.
KFContext* Running(void* context)
{
    if (context == nullptr || reinterpret_cast<uintptr_t>(context) % alignof(KFContext) != 0)
        return nullptr;
    auto* c = static_cast<KFContext*>(context);
    return c->self == c && c->running == 1 ? c : nullptr;
}

uint32_t RowLimit(const KFContext& c, uint16_t row)
{
    // Black bit rows come first in a raster, so the index alone decides the limit. It is the
    // unpadded width, not the stride.
    return row < c.blackRows ? c.blackRowBytes : c.colourRowBytes;
}

uint16_t RowCount(const KFContext& c)
{
    return c.rasters[0].rowCount;
}

bool InputFits(const KFContext& c, const KVRaster* input)
{
    if (input == nullptr || input->rows == nullptr || input->rowCount != RowCount(c))
        return false;
    for (uint16_t i = 0; i < input->rowCount; ++i) {
        const ILOutputRowDesc& row = input->rows[i];
        // An empty row may have a null pointer, as TakeIn never reads it.
        if (row.byteCount != 0 && (row.row == nullptr || row.firstByte + row.byteCount > RowLimit(c, i)))
            return false;
    }
    return true;
}

bool OutputFits(const KFContext& c, const KVRaster* output)
{
    if (output == nullptr || output->rows == nullptr || output->rowCount != RowCount(c))
        return false;
    for (uint16_t i = 0; i < output->rowCount; ++i) {
        // Rows must have room for the full width even when they will be empty, because HandOut
        // writes whole rows. When filtering in place, one raster has to pass both this check and
        // InputFits.
        if (output->rows[i].row == nullptr || output->rows[i].length < RowLimit(c, i))
            return false;
    }
    return true;
}

uint32_t LoadWord(const uint8_t* at)
{
    // The first byte goes to the top, so the leftmost dot is bit 31 and a shift by one moves to
    // the neighbouring dot across byte boundaries, whatever the machine's byte order.
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

void OrWord(uint8_t* at, uint32_t word)
{
    at[0] |= static_cast<uint8_t>(word >> 24);
    at[1] |= static_cast<uint8_t>(word >> 16);
    at[2] |= static_cast<uint8_t>(word >> 8);
    at[3] |= static_cast<uint8_t>(word);
}

void ClearRow(KFContext& c, KFRowDesc& row)
{
    std::memset(BytesAt(c, row.offset), 0, row.length);
    row.firstByte = row.byteCount = 0;
}

KFRowDesc& Solid(KFContext& c, uint32_t age)
{
    // Age 0 is the row above the held one, 1 the held row itself and 2 the newest. With
    // oldestSolid at 2, age 2 is entry (2 + 2) % 3 = 1.
    return c.solid[(c.oldestSolid + age) % 3];
}

// Each row copied over its byte range, the rest of it zeroed.
void TakeIn(KFContext& c, const KVRaster& input)
{
    // Overwrites the raster at newest, so the caller must have switched newest first or the held
    // row would be lost.
    KFRasterHeader& raster = c.rasters[c.newest];
    raster.xResolution = input.xResolution;
    raster.yResolution = input.yResolution;
    KFRowDesc* rows = RowsOf(c, raster);
    for (uint16_t i = 0; i < raster.rowCount; ++i) {
        const ILOutputRowDesc& source = input.rows[i];
        // The bytes outside the copied range must be zero: BuildSolidRow reads the second black
        // row over the range of the first, and HandOut copies rows whole.
        ClearRow(c, rows[i]);
        if (source.byteCount == 0)
            continue;
        std::memcpy(BytesAt(c, rows[i].offset) + source.firstByte, source.row + source.firstByte, source.byteCount);
        rows[i].firstByte = source.firstByte;
        rows[i].byteCount = source.byteCount;
    }
}

// Dots at full black level, at the colour resolution; nothing beyond the colour row.
void BuildSolidRow(KFContext& c, KFRowDesc& solid)
{
    const KFRowDesc* rows = RowsOf(c, c.rasters[c.newest]);
    const KFRowDesc& first = rows[c.firstRowK];
    // With a single black bit row the second is the first again, and the AND below changes
    // nothing.
    const KFRowDesc& second = rows[c.firstRowK + (c.blackRows > 1 ? 1 : 0)];
    // The solid row was cleared by the caller and stays empty, which stops Underprint for every
    // row next to it.
    if (first.byteCount == 0)
        return;
    const uint8_t* a = BytesAt(c, first.offset);
    const uint8_t* b = BytesAt(c, second.offset);
    uint8_t* out = BytesAt(c, solid.offset);
    const uint32_t limit = (c.colourRowBytes + 3) & ~3u;
    const uint32_t used = first.firstByte + first.byteCount;
    uint32_t start = 0;
    uint32_t end = 0;
    // Ranges widen to whole words because Underprint works in words, and stop at the colour width
    // when black is wider.
    if (c.blackX <= c.colourX) {
        start = std::min<uint32_t>(first.firstByte & ~3u, limit);
        end = std::min<uint32_t>((used + 3) & ~3u, limit);
        for (uint32_t i = start; i < end; ++i)
            out[i] = a[i] & b[i];
    } else {
        const bool bothRows = c.blackY > c.colourY;
        // Two black bytes make one solid byte, so the range widens to eight bytes before halving.
        // A range from byte 5 up to 21 becomes 0 to 24 and then 0 to 12, cut to the limit.
        start = std::min<uint32_t>((first.firstByte & ~7u) / 2, limit);
        end = std::min<uint32_t>(((used + 7) & ~7u) / 2, limit);
        for (uint32_t j = start; j < end; ++j) {
            const uint8_t left = bothRows ? a[2 * j] & b[2 * j] : a[2 * j];
            const uint8_t right = bothRows ? a[2 * j + 1] & b[2 * j + 1] : a[2 * j + 1];
            // The left byte fills the high four dots. 0xFF and 0xF4 reduce to 0x0F and 0x0C,
            // giving 0xFC.
            out[j] = static_cast<uint8_t>(c.reduction[left] << 4 | c.reduction[right]);
        }
    }
    solid.firstByte = static_cast<uint16_t>(start);
    solid.byteCount = static_cast<uint16_t>(end - start);
}

// The colour bit row that takes the underprint: the plane's second bit row when the mode
// asks for it and the plane has one.
uint16_t UnderprintRow(const KFContext& c, bool cyan)
{
    const uint16_t first = cyan ? c.firstRowC : c.firstRowM;
    const uint16_t rows = cyan ? c.bitRowsC : c.bitRowsM;
    return static_cast<uint16_t>(first + (c.secondBitRow != 0 && rows > 1 ? 1 : 0));
}

// Interior dots of the solid area around the held row (all eight neighbours solid), ORed
// through the mask into the held row's cyan or magenta row.
bool Underprint(KFContext& c, KFRowDesc& target, uint32_t mask)
{
    const KFRowDesc* rows[3] = {&Solid(c, 0), &Solid(c, 1), &Solid(c, 2)};
    uint32_t start = 0;
    uint32_t end = UINT32_MAX;
    for (const KFRowDesc* row : rows) {
        // A missing neighbour row leaves no dot with all eight neighbours solid, so the rows at
        // the top of an area get nothing.
        if (row->byteCount == 0)
            return false;
        start = std::max<uint32_t>(start, row->firstByte);
        end = std::min<uint32_t>(end, row->firstByte + row->byteCount);
    }
    start &= ~3u;
    // Words outside the common range count as empty. At position 0 the unsigned at - 4 wraps to a
    // huge value, which fails the end test and reads nothing.
    const auto u = [&](uint32_t at) {
        return at < start || at >= end ? 0u
                                        : LoadWord(BytesAt(c, rows[0]->offset) + at) &
                                              LoadWord(BytesAt(c, rows[1]->offset) + at) &
                                              LoadWord(BytesAt(c, rows[2]->offset) + at);
    };
    bool wrote = false;
    uint8_t* out = BytesAt(c, target.offset);
    for (uint32_t at = start; at < end; at += 4) {
        const uint32_t here = u(at);
        // The three rows are already ANDed, so testing a dot with its left and right neighbours
        // covers the whole 3 by 3 block. The shifted-in bit comes from the next or previous word.
        // A solid first word, followed by another, gives 0x7FFFFFFF: dot 0 has no left neighbour.
        const uint32_t interior = here & (here << 1 | u(at + 4) >> 31) & (here >> 1 | u(at - 4) << 31);
        if ((interior & mask) != 0) {
            OrWord(out + at, interior & mask);
            wrote = true;
        }
    }
    return wrote;
}

void FinishHeldRow(KFContext& c)
{
    const bool cyan = c.toggle == 0;
    // The newer row is already in at this point, so the held one is the other raster.
    KFRowDesc& target = RowsOf(c, c.rasters[c.newest ^ 1])[UnderprintRow(c, cyan)];
    // Added dots may lie outside the row's old byte range, so the extent is worked out again over
    // the full colour width.
    if (Underprint(c, target, cyan ? c.cyanMask : c.magentaMask)) {
        TrimRowDesc extent{BytesAt(c, target.offset), 0, static_cast<uint16_t>(c.colourRowBytes)};
        TrimRowExtent(extent);
        target.firstByte = extent.firstByte;
        target.byteCount = extent.byteCount;
    }
    // Changes even when nothing was written, so cyan and magenta alternate strictly by row.
    c.toggle ^= 1;
}

// Whole rows, so that nothing of an earlier row stays beside the copied range.
void HandOut(KFContext& c, uint32_t rasterIndex, KVRaster& output)
{
    const KFRasterHeader& raster = c.rasters[rasterIndex];
    const KFRowDesc* rows = RowsOf(c, raster);
    output.rowCount = raster.rowCount;
    output.xResolution = raster.xResolution;
    output.yResolution = raster.yResolution;
    for (uint16_t i = 0; i < raster.rowCount; ++i) {
        ILOutputRowDesc& to = output.rows[i];
        // The stored length includes padding and may be longer or shorter than the caller's row;
        // what the copy does not reach is zeroed.
        const uint32_t copied = std::min<uint32_t>(to.length, rows[i].length);
        std::memcpy(to.row, BytesAt(c, rows[i].offset), copied);
        std::memset(to.row + copied, 0, to.length - copied);
        to.firstByte = rows[i].firstByte;
        to.byteCount = rows[i].byteCount;
    }
}

void RotateSolidRows(KFContext& c)
{
    // The cleared oldest row becomes age 2 after the step, ready for BuildSolidRow to fill.
    ClearRow(c, Solid(c, 0));
    c.oldestSolid = (c.oldestSolid + 1) % 3;
}

} // namespace
} // namespace qx::kfilter

using namespace qx::kfilter;

extern "C" {

int32_t KFProcessRaster(void* context, const KVRaster* input, KVRaster* output, uint32_t /*reserved*/)
{
    KFContext* c = Running(context);
    if (c == nullptr || !InputFits(*c, input) || !OutputFits(*c, output))
        return kKFRefused;
    // From here newest names the slot for the incoming row and newest ^ 1 the held one.
    c->newest ^= 1;
    RotateSolidRows(*c);
    // First row, or first after a flush. Solid rows of an earlier run are cleared so that they do
    // not count as neighbours above it. The row is only stored, because its underprint depends on
    // the row below; the second call then finishes and returns it.
    if (c->held == 0) {
        for (KFRowDesc& row : c->solid)
            ClearRow(*c, row);
        TakeIn(*c, *input);
        BuildSolidRow(*c, Solid(*c, 2));
        c->held = 1;
        return 0;
    }
    // All input is copied before HandOut writes, so input and output may be the same raster.
    TakeIn(*c, *input);
    BuildSolidRow(*c, Solid(*c, 2));
    FinishHeldRow(*c);
    HandOut(*c, c->newest ^ 1, *output);
    return 1;
}

int32_t KFFlush(void* context, KVRaster* output, uint32_t /*reserved*/)
{
    KFContext* c = Running(context);
    if (c == nullptr || !OutputFits(*c, output))
        return kKFRefused;
    if (c->held == 0)
        return 0;
    // No row was taken in since the last call, so the held row is still at newest. It goes out
    // without underprint, as no row below it is known.
    HandOut(*c, c->newest, *output);
    c->held = 0;
    return 1;
}

} // extern "C"
