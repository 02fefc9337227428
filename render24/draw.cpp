/*
 * Draws pixels, run-length lines and row spans into the band bound from a device context, passing
 * destination bytes and colour bytes through the function that PdRop picks for the code. A band
 * has to be bound and a row selected before its plane pointers are fetched, and they are fetched
 * again after a row change. Lines go through LineWalker, which carries the pen's place from one
 * run to the next. Spans keep the selected row across the loop, so a span on the same row reuses
 * it.
 */
#include "render24/draw.h"

#include <algorithm>

#include "render24/band.h"
#include "render24/brush.h"
#include "render24/pd_rop.h"
#include "render24/rop_rows.h"

namespace qx::render24 {
namespace {

// Splits the colour once, lowest byte to plane 0: 0x00332211 gives 0x11, 0x22 and 0x33.
void ColourBytes(uint32_t colour, uint8_t (&bytes)[kPlanes])
{
    for (int k = 0; k < kPlanes; ++k)
        bytes[k] = ColourPlane(colour, k);
}

// The pen's position in the band while a segment is walked.
class LineWalker {
public:
    LineWalker(Band& band, std::optional<PdOp> op, uint32_t colour) : band_(band), op_(op)
    {
        ColourBytes(colour, colour_);
    }

    // Must return true before Run is called. The column is pulled into the band but the row is
    // not, so a start row that Select refuses ends the line undrawn.
    bool Start(int column, int row)
    {
        column_ = std::clamp(column, 0, band_.Width() - 1);
        row_ = row;
        return Reselect();
    }

    // count pixels, the position left one step behind the last.
    void Run(int count)
    {
        if (count <= 0)
            return;
        if (!op_) {
            Step();
            return;
        }
        ApplyPd(*op_, planes_, column_, colour_);
        for (int i = 1; i < count; ++i) {
            Step();
            ApplyPd(*op_, planes_, column_, colour_);
        }
        // This closing step puts the pen past the run, so a slice of (0, 1) begins the next run
        // one column further on, one row down.
        Step();
    }

    void Slice(int dx, int dy)
    {
        Move(dx, dy);
    }

    void SetStep(int dx, int dy)
    {
        stepX_ = dx;
        stepY_ = dy;
    }

private:
    void Step()
    {
        Move(stepX_, stepY_);
    }

    // A column never leaves the band: the pixels pile up on its edge.
    void Move(int dx, int dy)
    {
        column_ = std::clamp(column_ + dx, 0, band_.Width() - 1);
        if (dy == 0)
            return;
        if (dy == 1) {
            // On the last row, or when Next fails, row and plane pointers stay as they are and
            // drawing goes on in the same row.
            if (row_ < band_.Height() - 1 && band_.Next()) {
                ++row_;
                band_.Planes(planes_);
            }
            return;
        }
        row_ = std::clamp(row_ + dy, 0, band_.Height() - 1);
        Reselect();
    }

    bool Reselect()
    {
        if (!band_.Select(row_))
            return false;
        band_.Planes(planes_);
        return true;
    }

    Band& band_;
    std::optional<PdOp> op_;
    uint8_t colour_[kPlanes] = {};
    uint8_t* planes_[kPlanes] = {};
    int column_ = 0;
    int row_ = 0;
    int stepX_ = 0;
    int stepY_ = 0;
};

// Columns first to end of one band row, each taking the pattern's bytes for its row and column.
void FillPatternSpan(PdOp op, uint8_t* const (&planes)[kPlanes], int row, int first, int end, const RPBrush& brush)
{
    const size_t width = static_cast<size_t>(brush.cxPattern);
    // A pattern row holds its three planes one after the other, so with a width of 8, row 7 starts
    // at byte 7 * 8 * 3 = 168.
    const uint8_t* pattern =
        brush.pPattern + static_cast<size_t>(Wrap(brush.yOrigin + row, brush.cyPattern)) * width * kPlanes;
    // The column origin is subtracted while the row origin above is added: with xOrigin 3, column
    // 3 takes pattern column 0.
    size_t at = static_cast<size_t>(Wrap(first - brush.xOrigin, brush.cxPattern));
    for (int column = first; column < end; ++column) {
        const uint8_t bytes[kPlanes] = {pattern[at], pattern[width + at], pattern[2 * width + at]};
        ApplyPd(op, planes, column, bytes);
        if (++at == width)
            at = 0;
    }
}

} // namespace

int32_t DrawPixel(DeviceContext* dc, int x, int y, uint32_t colour, uint8_t code)
{
    // The code is checked before the band, so an unsupported code is reported as such even when no
    // band can be bound.
    const std::optional<PdOp> op = PdRop(code);
    if (!op)
        return kRPUnsupported;
    Band band;
    if (!band.Bind(dc))
        return kNoBand;
    if (x < 0 || x >= band.Width() || !band.Select(y))
        return 0;
    uint8_t bytes[kPlanes];
    ColourBytes(colour, bytes);
    uint8_t* planes[kPlanes];
    band.Planes(planes);
    ApplyPd(*op, planes, x, bytes);
    return 0;
}

void DrawLine(DeviceContext* dc, const RPLineSegment& segment, uint32_t colour, uint8_t code)
{
    Band band;
    if (!band.Bind(dc))
        return;
    LineWalker pen(band, PdRop(code), colour);
    if (!pen.Start(segment.x1, segment.y1))
        return;
    pen.SetStep(segment.xStep, segment.yStep);
    // The counts are unsigned 16-bit values kept in signed fields: -1 means 65535.
    const int firstRun = static_cast<uint16_t>(segment.nFirstRun);
    const int lastRun = static_cast<uint16_t>(segment.nLastRun);
    const int runs = static_cast<uint16_t>(segment.nRuns);
    const int runLength = static_cast<uint16_t>(segment.nRunLength);
    if (!RPLineCountsFit(segment.nFirstRun, segment.nRuns, segment.nRunLength, segment.nLastRun))
        return;
    if (firstRun > 0) {
        pen.Run(firstRun);
        if (lastRun > 0 || runs > 0)
            pen.Slice(segment.xSlice, segment.ySlice);
    }
    int16_t error = segment.nInitialError;
    for (int i = 0; i < runs; ++i) {
        const bool longRun = error > 0;
        // The run's length is chosen from the error before this update. Starting at 0 with down -2
        // and up 1, the runs go short (error 1), long (error -1), short (error 0).
        error = static_cast<int16_t>(error + (longRun ? segment.nErrorDown : segment.nErrorUp));
        pen.Run(longRun ? runLength + 1 : runLength);
        if (lastRun > 0 || i + 1 < runs)
            pen.Slice(segment.xSlice, segment.ySlice);
    }
    if (lastRun > 0)
        pen.Run(lastRun);
}

void FillSpans(DeviceContext* dc, const RPSpan* spans, int count, const RPBrush* brush, uint8_t code)
{
    const std::optional<PdOp> op = PdRop(code);
    Band band;
    if (!op || !band.Bind(dc))
        return;
    const bool patterned = brush != nullptr && brush->pPattern != nullptr && brush->cxPattern > 0 &&
                           brush->cyPattern > 0;
    uint8_t solid[kPlanes];
    ColourBytes(brush != nullptr ? brush->dwColour : 0, solid);
    uint8_t* planes[kPlanes] = {};
    int previous = -10000;
    bool selected = false;
    for (int i = 0; i < count; ++i) {
        const RPSpan& span = spans[i];
        if (span.nRow != previous) {
            // Next is used only when the row just above is the one selected; after a refused row,
            // or a jump, the row is selected afresh. Rows 5, 6, 6 make one Select, one Next and no
            // third call.
            selected = selected && span.nRow == previous + 1 ? band.Next() : band.Select(span.nRow);
            previous = span.nRow;
            band.Planes(planes);
        }
        if (!selected)
            continue;
        // Clipping may leave first at or beyond end, and then nothing is filled. Columns 7 to 12
        // in a band 10 wide fill 7, 8 and 9.
        const int first = std::max<int>(span.nFirst, 0);
        const int end = std::min<int>(span.nEnd, band.Width());
        if (patterned)
            FillPatternSpan(*op, planes, span.nRow, first, end, *brush);
        else
            for (int column = first; column < end; ++column)
                ApplyPd(*op, planes, column, solid);
    }
}

} // namespace qx::render24
