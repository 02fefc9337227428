// The layouts of a job as the printer prints them: the engine host draws each page of a
// document through the installed driver set, and the job's bytes are decoded back into
// sheets. Page k draws k black bars, so each group of bars on a sheet names the page it came
// from, and where the group lies tells which cell, tile or half the page landed in.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/engine_test_support.h"
#include "kmd/default_record.h"
#include "tests/e2e/backend_job.h"
#include "tests/support/ink_levels.h"

namespace {

using qx::e2e::JobOutcome;
using qx::test::DecodedPage;
using qx::test::PlaneImage;

constexpr char16_t kPrinter[] = u"QX7 layouts";
constexpr WORD kSpoolFlag = 0x01;
constexpr WORD kBordersFlag = 0x08;
constexpr WORD kFirstPageOnly = 0x400;
constexpr SHORT kCardPaper = 267;

// Ink is looked at in squares of 8 x 8 dots: bars lie further apart than that, and the
// search stays quick.
constexpr size_t kSquare = 8;

struct Box {
    size_t left = 0;
    size_t top = 0;
    size_t right = 0; // exclusive
    size_t bottom = 0;

    bool Holds(double x, double y) const
    {
        return x >= double(left) && x < double(right) && y >= double(top) && y < double(bottom);
    }
};

// One group of touching ink squares: its centre in dots and rows of the plane.
struct Blob {
    double x = 0;
    double y = 0;
};

// Rows are read through pointers, and paper passed over a word at a time (AnyInked): the
// sanitizers' build keeps every vector index a call.
unsigned DotOf(const uint8_t* bytes, size_t dot)
{
    return (bytes[dot / 8] >> (7 - dot % 8)) & 1u;
}

// How many dots of a row's bytes among [from, to) are inked: whole bytes by their count.
size_t InkedDots(const uint8_t* bytes, size_t from, size_t to)
{
    size_t dots = 0;
    for (size_t dot = from; dot < to;) {
        if (dot % 8 == 0 && to - dot >= 8) {
            dots += static_cast<size_t>(std::popcount(bytes[dot / 8]));
            dot += 8;
        } else {
            dots += DotOf(bytes, dot++);
        }
    }
    return dots;
}

// The first and last inked dots of a row, none for a row of paper.
std::optional<std::pair<size_t, size_t>> InkedEnds(const std::vector<uint8_t>& row)
{
    const uint8_t* bytes = row.data();
    if (!qx::test::AnyInked(bytes, row.size()))
        return std::nullopt;
    size_t first = 0, last = row.size() - 1;
    while (bytes[first] == 0)
        ++first;
    while (bytes[last] == 0)
        --last;
    return std::pair{first * 8 + static_cast<size_t>(std::countl_zero(bytes[first])),
                     last * 8 + 7 - static_cast<size_t>(std::countr_zero(bytes[last]))};
}

// The plane in squares of kSquare rows by 8 dots (one byte), 1 where a square has ink.
struct InkSquares {
    size_t rows = 0;
    size_t columns = 0;
    std::vector<uint8_t> marks;
};

InkSquares SquaresOf(const PlaneImage& plane)
{
    InkSquares squares;
    squares.rows = (plane.rows.size() + kSquare - 1) / kSquare;
    squares.columns = plane.rows.empty() ? 0 : plane.rows.front().size();
    squares.marks.assign(squares.rows * squares.columns, 0);
    for (size_t r = 0; r < plane.rows.size(); ++r) {
        const uint8_t* bytes = plane.rows[r].data();
        if (!qx::test::AnyInked(bytes, squares.columns))
            continue;
        uint8_t* marks = squares.marks.data() + r / kSquare * squares.columns;
        for (size_t c = 0; c < squares.columns; ++c)
            marks[c] |= bytes[c] != 0 ? 1 : 0;
    }
    return squares;
}

// The blob of touching squares that holds `start`, marked as taken (2).
Blob TakeBlob(InkSquares& squares, size_t start)
{
    double sumX = 0, sumY = 0;
    size_t count = 0;
    std::vector<size_t> pending{start};
    squares.marks[start] = 2;
    while (!pending.empty()) {
        const size_t at = pending.back();
        pending.pop_back();
        const size_t r = at / squares.columns, c = at % squares.columns;
        sumX += double(c * 8 + 4);
        sumY += double(r * kSquare + kSquare / 2);
        ++count;
        const auto visit = [&](size_t next) {
            if (squares.marks[next] == 1) {
                squares.marks[next] = 2;
                pending.push_back(next);
            }
        };
        if (r > 0)
            visit(at - squares.columns);
        if (r + 1 < squares.rows)
            visit(at + squares.columns);
        if (c > 0)
            visit(at - 1);
        if (c + 1 < squares.columns)
            visit(at + 1);
    }
    return {sumX / double(count), sumY / double(count)};
}

std::vector<Blob> Blobs(const PlaneImage& plane)
{
    InkSquares squares = SquaresOf(plane);
    std::vector<Blob> blobs;
    for (size_t at = 0; at < squares.marks.size(); ++at)
        if (squares.marks[at] == 1)
            blobs.push_back(TakeBlob(squares, at));
    return blobs;
}

int BlobsIn(const std::vector<Blob>& blobs, const Box& box)
{
    const auto inside = [&](const Blob& blob) { return box.Holds(blob.x, blob.y); };
    return static_cast<int>(std::count_if(blobs.begin(), blobs.end(), inside));
}

// k bars down the left half of `area` (page coordinates), each 1/`fraction` of the area high
// and as far from the next: at most (fraction - 2) / 2 bars.
void DrawBars(qx::host::Job& job, int k, const RECTL& area, LONG fraction = 20)
{
    const LONG w = area.right - area.left, h = area.bottom - area.top;
    const LONG bar = h / fraction;
    for (LONG i = 0; i < k; ++i) {
        const LONG top = area.top + h / 8 + 2 * i * bar;
        job.FillRect(RECTL{area.left + w / 8, top, area.left + w / 2, top + bar}, qx::host::Brush::Solid(0));
    }
}

RECTL WholePage(const qx::host::Job& job)
{
    return {0, 0, LONG(job.GdiInfo().ulHorzRes), LONG(job.GdiInfo().ulVertRes)};
}

void PageBars(qx::host::Job& job, int page)
{
    DrawBars(job, page, WholePage(job));
}

// Where plane 0 (the black plane) puts the sheet: its dots and rows per device unit of the
// record, read from the job's own raster configuration and page unit, and the extent of one
// cell in device units. A turned sheet (2-, 6- and 8-up) prints across the paper: its x runs
// down the rows and its y from the right edge of the printable width (`across` dots) leftward.
struct SheetGrid {
    double dotsPerUnit = 1;
    double rowsPerUnit = 1;
    double cellWidth = 0;
    double cellHeight = 0;
    bool turned = false;
    double across = 0;

    Box Cell(size_t column, size_t row) const
    {
        if (turned) {
            const double w = cellWidth * rowsPerUnit, h = cellHeight * dotsPerUnit;
            const auto fromRight = [this](double dots) { return size_t(std::max(0.0, across - dots)); };
            return {fromRight(double(row + 1) * h), size_t(double(column) * w), fromRight(double(row) * h),
                    size_t(double(column + 1) * w)};
        }
        const double w = cellWidth * dotsPerUnit, h = cellHeight * rowsPerUnit;
        return {size_t(double(column) * w), size_t(double(row) * h), size_t(double(column + 1) * w),
                size_t(double(row + 1) * h)};
    }
};

unsigned BigEndian16(const std::vector<uint8_t>& data, size_t at)
{
    return at + 1 < data.size() ? unsigned(data[at] << 8 | data[at + 1]) : 0;
}

// The black plane's dots per inch across, from the job's raster configuration, and its rows
// per inch, the job's page unit.
struct BlackResolution {
    unsigned dots = 0;
    unsigned rows = 0;
};

BlackResolution BlackResolutionOf(const qx::test::DecodedJob& job)
{
    BlackResolution resolution;
    for (const qx::test::PclCommand& command : job.commands) {
        if (command.group == "*g" && command.terminator == 'W')
            resolution.dots = BigEndian16(command.data, 2);
        if (command.group == "&u" && command.terminator == 'D')
            resolution.rows = unsigned(std::stoul(command.value));
    }
    EXPECT_NE(resolution.dots, 0u);
    EXPECT_NE(resolution.rows, 0u);
    return resolution;
}

// An N-up sheet: the pages are laid out at the sheet's resolution, each its own (logical
// page) extent from the sheet's printable corner.
SheetGrid NupGridOf(const qx::test::DecodedJob& job, const PRIVDEVMODE& record, bool turned = false)
{
    const auto [blackDpi, rowDpi] = BlackResolutionOf(job);
    const PAGEGEOMETRY cell = LogicalPageOf(record);
    if (turned) {
        const double dotsPerUnit = double(blackDpi) / record.pdmYRes;
        return {dotsPerUnit, double(rowDpi) / record.pdmXRes, double(cell.wPrintableWidth), double(cell.wPrintableHeight),
                true, PhysicalPageOf(record).wPrintableWidth * dotsPerUnit};
    }
    return {double(blackDpi) / record.pdmXRes, double(rowDpi) / record.pdmYRes, double(cell.wPrintableWidth),
            double(cell.wPrintableHeight)};
}

// Per sheet, the bar count of each cell of a columns x rows grid, row by row.
using Sheets = std::vector<std::vector<int>>;

Sheets BarsPerCell(const qx::test::DecodedJob& job, const SheetGrid& grid, size_t columns, size_t rows)
{
    Sheets sheets;
    for (const DecodedPage& page : job.pages) {
        const std::vector<Blob> blobs = page.planes.empty() ? std::vector<Blob>{} : Blobs(page.planes[0]);
        std::vector<int>& cells = sheets.emplace_back();
        for (size_t row = 0; row < rows; ++row)
            for (size_t column = 0; column < columns; ++column)
                cells.push_back(BlobsIn(blobs, grid.Cell(column, row)));
    }
    return sheets;
}

std::vector<int> BarsPerSheet(const qx::test::DecodedJob& job)
{
    std::vector<int> bars;
    for (const DecodedPage& page : job.pages)
        bars.push_back(page.planes.empty() ? 0 : static_cast<int>(Blobs(page.planes[0]).size()));
    return bars;
}

class LayoutJob : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::engine::test::InstallPrinter(kPrinter, u"KV QX7 Series Printer"); }

    // Letter at draft quality.
    static PRIVDEVMODE LetterApplication()
    {
        PRIVDEVMODE record = kmdtest::LetterRecord();
        record.pdmPrintQuality = 0;
        return record;
    }

    // A 4 x 6 inch card at draft quality: the quickest pages to print.
    static PRIVDEVMODE Application()
    {
        PRIVDEVMODE record = LetterApplication();
        record.dm.dmPaperSize = kCardPaper;
        record.pdmPaperSizeCopy = kCardPaper;
        record.pdmTargetPaper = kCardPaper;
        return record;
    }

    // The record as the spooler prepares it for the driver.
    PRIVDEVMODE Prepared(const PRIVDEVMODE& application) const
    {
        const std::optional<PRIVDEVMODE> record = printer_.Prepared(application);
        EXPECT_TRUE(record.has_value());
        return record.value_or(application);
    }

    qx::test::DecodedJob PrintDecoded(const PRIVDEVMODE& record, int pages,
                                      const qx::e2e::BackEndPrinter::Draw& draw = PageBars) const
    {
        const JobOutcome job = printer_.Print(record, pages, draw);
        EXPECT_TRUE(job.ended);
        return qx::e2e::Decoded(job.bytes);
    }

    qx::e2e::BackEndPrinter printer_{kPrinter, QX_TEST_DRIVER_DIR};
};

PRIVDEVMODE Nup(PRIVDEVMODE record, BYTE code)
{
    record.pdmLayout = kLayoutPagesPerSheet;
    record.pdmNup = code;
    return record;
}

// Each grid in the placement order of bits 6 and 7 of the code (row by row or column by
// column, from the left or from the right); 2-, 6- and 8-up turn the sheet to fit more
// upright pages across it, and the turned sheet prints across the paper. The last sheet is
// filled with blank cells.
TEST_F(LayoutJob, NupPlacesEachPageInItsCell)
{
    struct Case {
        const char* name;
        BYTE code;
        size_t columns;
        size_t rows;
        Sheets sheets;
        bool turned = false;
    };
    const Case cases[] = {
        {"4-up by rows", 0x02, 2, 2, {{1, 2, 3, 4}, {5, 0, 0, 0}}},
        {"4-up by columns", 0x42, 2, 2, {{1, 3, 2, 4}, {5, 0, 0, 0}}},
        {"4-up by rows from the right", 0x82, 2, 2, {{2, 1, 4, 3}, {0, 5, 0, 0}}},
        {"4-up by columns from the right", 0xC2, 2, 2, {{3, 1, 4, 2}, {0, 5, 0, 0}}},
        {"9-up", 0x05, 3, 3, {{1, 2, 3, 4, 5, 0, 0, 0, 0}}},
        {"16-up", 0x06, 4, 4, {{1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"2-up", 0x01, 2, 1, {{1, 2}, {3, 4}, {5, 0}}, true},
        {"6-up", 0x04, 3, 2, {{1, 2, 3, 4, 5, 0}}, true},
        {"6-up by columns", 0x44, 3, 2, {{1, 3, 5, 2, 4, 0}}, true},
        {"8-up", 0x03, 4, 2, {{1, 2, 3, 4, 5, 0, 0, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PRIVDEVMODE record = Prepared(Nup(Application(), c.code));
        const qx::test::DecodedJob job = PrintDecoded(record, 5);
        EXPECT_EQ(BarsPerCell(job, NupGridOf(job, record, c.turned), c.columns, c.rows), c.sheets);
    }
}

// The rows and columns of `box` inked over at least nine tenths of its extent: the sides of a
// frame drawn in it.
struct FullLines {
    std::vector<size_t> rows;
    std::vector<size_t> columns;
    size_t inked = 0;
};

FullLines FullLinesIn(const PlaneImage& plane, const Box& box)
{
    FullLines lines;
    const size_t bottom = std::min(box.bottom, plane.rows.size());
    std::vector<size_t> columns(box.right - box.left, 0);
    size_t* perColumn = columns.data();
    for (size_t row = box.top; row < bottom; ++row) {
        const uint8_t* bytes = plane.rows[row].data();
        size_t dots = 0;
        if (qx::test::AnyInked(bytes + box.left / 8, (box.right + 7) / 8 - box.left / 8))
            for (size_t dot = box.left; dot < box.right; ++dot) {
                const unsigned ink = DotOf(bytes, dot);
                dots += ink;
                perColumn[dot - box.left] += ink;
            }
        lines.inked += dots;
        if (dots * 10 >= (box.right - box.left) * 9)
            lines.rows.push_back(row);
    }
    for (size_t dot = box.left; dot < box.right; ++dot)
        if (perColumn[dot - box.left] * 10 >= (box.bottom - box.top) * 9)
            lines.columns.push_back(dot);
    return lines;
}

// The plane with every dot within `margin` of a cell's edges cleared: the bars alone.
PlaneImage WithoutCellEdges(PlaneImage plane, const SheetGrid& grid, size_t columns, size_t rows, size_t margin)
{
    const auto near = [margin](size_t at, size_t edge) { return at + margin > edge && at < edge + margin; };
    std::vector<size_t> edgeDots;
    for (size_t column = 0; column <= columns; ++column) {
        const size_t edge = grid.Cell(column, 0).left;
        for (size_t dot = edge > margin ? edge - margin : 0; dot < edge + margin; ++dot)
            edgeDots.push_back(dot);
    }
    for (size_t row = 0; row < plane.rows.size(); ++row) {
        std::vector<uint8_t>& bytes = plane.rows[row];
        bool edgeRow = false;
        for (size_t r = 0; r <= rows; ++r)
            edgeRow = edgeRow || near(row, grid.Cell(0, r).top);
        if (edgeRow) {
            std::fill(bytes.begin(), bytes.end(), 0);
            continue;
        }
        for (const size_t dot : edgeDots)
            if (dot / 8 < bytes.size())
                bytes[dot / 8] &= static_cast<uint8_t>(~(0x80 >> (dot % 8)));
    }
    return plane;
}

constexpr size_t kFrameNear = 8;

// A frame of four sides, each within kFrameNear of the box's edge, or no ink at all.
void ExpectFrame(const PlaneImage& plane, const Box& box, bool framed)
{
    const FullLines frame = FullLinesIn(plane, box);
    if (!framed) {
        EXPECT_EQ(frame.inked, 0u) << "a blank cell is left unframed";
        return;
    }
    ASSERT_FALSE(frame.rows.empty());
    ASSERT_FALSE(frame.columns.empty());
    EXPECT_LT(frame.rows.front() - box.top, kFrameNear) << "top side";
    EXPECT_LT(box.bottom - frame.rows.back(), kFrameNear) << "bottom side";
    EXPECT_LT(frame.columns.front() - box.left, kFrameNear) << "left side";
    EXPECT_LT(box.right - frame.columns.back(), kFrameNear) << "right side";
}

size_t InkOutside(const PlaneImage& plane, const Box& box)
{
    size_t outside = 0;
    for (size_t row = 0; row < plane.rows.size(); ++row) {
        const uint8_t* bytes = plane.rows[row].data();
        const size_t dots = plane.rows[row].size() * 8;
        if (!qx::test::AnyInked(bytes, dots / 8))
            continue;
        outside += InkedDots(bytes, 0, dots);
        if (row >= box.top && row < box.bottom)
            outside -= InkedDots(bytes, std::min(box.left, dots), std::min(box.right, dots));
    }
    return outside;
}

// The page borders of an N-up job frame each drawn cell just inside its edges and never
// reach into the next cell; the blank cells that fill the sheet get none.
TEST_F(LayoutJob, BordersFrameEachNupCellFromInside)
{
    PRIVDEVMODE application = Nup(Application(), 0x02);
    application.pdmFlags |= kBordersFlag;
    const PRIVDEVMODE record = Prepared(application);
    for (const int pages : {1, 3}) {
        SCOPED_TRACE(pages);
        const qx::test::DecodedJob job = PrintDecoded(record, pages);
        ASSERT_EQ(job.pages.size(), 1u);
        const PlaneImage& plane = job.pages[0].planes.at(0);
        const SheetGrid grid = NupGridOf(job, record);
        for (size_t cell = 0; cell < 4; ++cell) {
            SCOPED_TRACE(cell);
            ExpectFrame(plane, grid.Cell(cell % 2, cell / 2), cell < size_t(pages));
        }
        if (pages == 1) {
            EXPECT_EQ(InkOutside(plane, grid.Cell(0, 0)), 0u) << "one page's frame stays in its cell";
        }
        const std::vector<Blob> bars = Blobs(WithoutCellEdges(plane, grid, 2, 2, kFrameNear));
        std::vector<int> perCell;
        for (size_t cell = 0; cell < 4; ++cell)
            perCell.push_back(BlobsIn(bars, grid.Cell(cell % 2, cell / 2)));
        const std::vector<int> expected = pages == 1 ? std::vector<int>{1, 0, 0, 0} : std::vector<int>{1, 2, 3, 0};
        EXPECT_EQ(perCell, expected);
    }
}

// Draws tile t (row by row over columns x rows tiles of the page) with t + 1 bars.
qx::e2e::BackEndPrinter::Draw TileBars(LONG columns, LONG rows)
{
    return [columns, rows](qx::host::Job& host, int) {
        const RECTL page = WholePage(host);
        const LONG w = page.right / columns, h = page.bottom / rows;
        for (LONG tile = 0; tile < columns * rows; ++tile) {
            const LONG x = (tile % columns) * w, y = (tile / columns) * h;
            DrawBars(host, static_cast<int>(tile + 1), RECTL{x, y, x + w, y + h});
        }
    };
}

// Tiled layouts of one page: a 2 x 2 poster prints each quarter of the page, marked with its
// own number of bars, on a sheet of its own, row by row, and only the tiles its tile mask
// names; a Tabloid page split over two Letter sheets prints its upper half first.
TEST_F(LayoutJob, TiledLayoutsPrintEachTileOnItsOwnSheet)
{
    PRIVDEVMODE poster = Application();
    poster.pdmLayout = kLayoutPoster;
    poster.pdmPosterSize = 2;
    poster.pdmTargetPaper = static_cast<WORD>(poster.dm.dmPaperSize);
    EXPECT_EQ(BarsPerSheet(PrintDecoded(Prepared(poster), 1, TileBars(2, 2))), (std::vector<int>{1, 2, 3, 4}));
    PRIVDEVMODE someTiles = Prepared(poster);
    someTiles.pdmTileMask = 0b1010;
    EXPECT_EQ(BarsPerSheet(PrintDecoded(someTiles, 1, TileBars(2, 2))), (std::vector<int>{2, 4}))
        << "the tiles the mask names, each at its own place";

    PRIVDEVMODE halves = Application();
    halves.pdmLayout = kLayoutFirstHalf;
    halves.dm.dmPaperSize = 3;
    halves.pdmPaperSizeCopy = 3;
    halves.pdmTargetPaper = 1;
    EXPECT_EQ(BarsPerSheet(PrintDecoded(Prepared(halves), 1, TileBars(1, 2))), (std::vector<int>{1, 2}));
}

// Per sheet side, the bar counts of its two halves: the second half starts where the
// printer is sent back to the left edge for it.
std::vector<std::pair<int, int>> BookletHalves(const qx::test::DecodedJob& job)
{
    std::vector<std::pair<int, int>> sides;
    for (const DecodedPage& page : job.pages) {
        size_t second = page.rowCount;
        for (const qx::test::CursorMove& move : page.moves)
            if (move.axis == 'X' && move.row > 0)
                second = move.row;
        int front = 0, back = 0;
        for (const Blob& blob : page.planes.empty() ? std::vector<Blob>{} : Blobs(page.planes[0]))
            ++(blob.y < double(second) ? front : back);
        sides.emplace_back(front, back);
    }
    return sides;
}

// A booklet of 5 pages is padded to 8 and printed in two passes, two pages to a sheet side
// in booklet order: 6 3 8 1, then 2 7 4 5, the pages past 5 blank (0 here).
TEST_F(LayoutJob, BookletPrintsPagesInSheetOrderAndHalves)
{
    PRIVDEVMODE application = Application();
    application.pdmLayout = kLayoutBooklet;
    const qx::test::DecodedJob job = PrintDecoded(Prepared(application), 5);
    EXPECT_EQ(BookletHalves(job), (std::vector<std::pair<int, int>>{{0, 3}, {0, 1}, {2, 0}, {4, 5}}));
}

// Where the ink of one booklet half lies: from the half's first row and the sheet's printable
// left edge, in black dots across and rows down; `position` is the vertical position the
// printer was sent to for the half, in the job's page units.
struct InkedHalf {
    size_t firstRow = 0;
    size_t firstDot = 0;
    size_t rows = 0;
    size_t dots = 0;
    long position = 0;
};

std::vector<InkedHalf> InkedHalves(const qx::test::DecodedJob& job)
{
    std::vector<InkedHalf> halves;
    for (const DecodedPage& page : job.pages) {
        if (page.planes.empty())
            continue;
        std::vector<std::pair<size_t, long>> starts; // first row, vertical position
        for (const qx::test::CursorMove& move : page.moves) {
            if (move.axis == 'X')
                starts.emplace_back(move.row, 0);
            else if (move.axis == 'Y' && !starts.empty())
                starts.back().second = move.value;
        }
        const PlaneImage& plane = page.planes[0];
        for (size_t h = 0; h < starts.size(); ++h) {
            const size_t begin = starts[h].first;
            const size_t end = h + 1 < starts.size() ? starts[h + 1].first : plane.rows.size();
            size_t top = SIZE_MAX, bottom = 0, left = SIZE_MAX, right = 0;
            for (size_t row = begin; row < end && row < plane.rows.size(); ++row)
                if (const auto ends = InkedEnds(plane.rows[row])) {
                    top = std::min(top, row);
                    bottom = std::max(bottom, row);
                    left = std::min(left, ends->first);
                    right = std::max(right, ends->second);
                }
            if (top != SIZE_MAX)
                halves.push_back({top - begin, left, bottom - top + 1, right - left + 1, starts[h].second});
        }
    }
    return halves;
}

// A booklet prints each page unscaled on one half of a sheet twice the page's size (the
// paper pairs of the models' booklet lists; QX5 has no Tabloid, so its Letter booklet stays on
// Letter). The application's page is the half's printable area: a page filled whole inks the
// half from its first row and the printable left edge, the sheet's printable width across and
// half the sheet's length less the bottom margin on both sides of the fold down. The second
// half starts half a sheet plus the bottom margin down. Sizes in 1/2400 inch, from the paper
// tables.
TEST(BookletJob, EachPageFillsItsHalfOfTheSheetOnBothModels)
{
    constexpr long kBottomMargin = 1200;
    struct Case {
        const char* name;
        const char16_t* model;
        SHORT pagePaper;
        const char* sheetCode; // the PCL page size sent
        long sheetWidth;
        long sheetLength;
        long sideMargin;
    };
    const Case cases[] = {
        {"QX7 Letter on Tabloid", u"KV QX7 Series Printer", 1, "6", 26400, 40800, 624},
        {"QX7 A4 on A3", u"KV QX7 Series Printer", 9, "27", 28056, 39680, 492},
        {"QX7 Statement on Letter", u"KV QX7 Series Printer", 6, "2", 20400, 26400, 600},
        {"QX5 Statement on Letter", qx::engine::test::kQx5Model, 6, "2", 20400, 26400, 600},
        {"QX5 A5 on A4", qx::engine::test::kQx5Model, 11, "26", 19840, 28064, 304},
        {"QX5 Letter on Letter", qx::engine::test::kQx5Model, 1, "2", 20400, 26400, 600},
    };
    const auto fillPage = [](qx::host::Job& job, int) { job.FillRect(WholePage(job), qx::host::Brush::Solid(0)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string printer = u"Booklet " + std::u16string(c.model);
        qx::engine::test::InstallPrinter(printer, c.model);
        const qx::e2e::BackEndPrinter backEnd(printer, QX_TEST_DRIVER_DIR);
        PRIVDEVMODE application = kmdtest::LetterRecord();
        application.pdmPrintQuality = 0;
        application.dm.dmPaperSize = c.pagePaper;
        application.pdmPaperSizeCopy = WORD(c.pagePaper);
        application.pdmTargetPaper = WORD(c.pagePaper);
        application.pdmLayout = kLayoutBooklet;
        application.pdmBookletFit = 0;
        const std::optional<PRIVDEVMODE> record = backEnd.Prepared(application);
        ASSERT_TRUE(record.has_value());
        const JobOutcome outcome = backEnd.Print(*record, 2, fillPage);
        ASSERT_TRUE(outcome.ended);
        const qx::test::DecodedJob job = qx::e2e::Decoded(outcome.bytes, {2048});

        for (const qx::test::PclCommand& command : job.commands) {
            if (command.group == "&l" && command.terminator == 'A') {
                EXPECT_EQ(command.value, c.sheetCode);
            }
        }
        const auto [dotsPerInch, rowsPerInch] = BlackResolutionOf(job);
        const auto dots = [perInch = dotsPerInch](long units) { return double(units) * perInch / 2400; };
        const auto rows = [perInch = rowsPerInch](long units) { return double(units) * perInch / 2400; };
        const double across = dots(c.sheetWidth - 2 * c.sideMargin);
        const double down = rows(c.sheetLength / 2 - 2 * kBottomMargin);
        const long secondHalf = long(rows(c.sheetLength / 2 + kBottomMargin));

        const std::vector<InkedHalf> pages = InkedHalves(job);
        ASSERT_EQ(pages.size(), 2u) << "pages 1 and 2 each on a half, the padding halves blank";
        for (const InkedHalf& half : pages) {
            EXPECT_LE(half.firstRow, 1u);
            EXPECT_LE(half.firstDot, 8u);
            EXPECT_NEAR(double(half.dots), across, across / 100);
            EXPECT_NEAR(double(half.rows), down, down / 100);
        }
        EXPECT_EQ(pages[0].position, secondHalf) << "page 1 on the back half of the first side";
    }
}

// With "Fit the booklet" on, a page of the job's paper is scaled into its half and turned as
// an unfitted booklet page is: its ink lies within the half's printable area (the sheet's
// printable width across, half the sheet less the bottom margin on both sides of the fold
// down), wider than tall like the half, and never runs into the other half.
TEST(BookletJob, AFittedPageStaysTurnedWithinItsHalf)
{
    constexpr long kBottomMargin = 1200;
    struct Case {
        const char* name;
        const char16_t* model;
        SHORT pagePaper;
        long sheetWidth;
        long sheetLength;
        long sideMargin;
    };
    const Case cases[] = {
        {"QX7 Letter on Tabloid", u"KV QX7 Series Printer", 1, 26400, 40800, 624},
        {"QX5 A5 on A4", qx::engine::test::kQx5Model, 11, 19840, 28064, 304},
    };
    const auto fillPage = [](qx::host::Job& job, int) { job.FillRect(WholePage(job), qx::host::Brush::Solid(0)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string printer = u"Fitted booklet " + std::u16string(c.model);
        qx::engine::test::InstallPrinter(printer, c.model);
        const qx::e2e::BackEndPrinter backEnd(printer, QX_TEST_DRIVER_DIR);
        PRIVDEVMODE application = kmdtest::LetterRecord();
        application.pdmPrintQuality = 0;
        application.dm.dmPaperSize = c.pagePaper;
        application.pdmPaperSizeCopy = WORD(c.pagePaper);
        application.pdmTargetPaper = WORD(c.pagePaper);
        application.pdmLayout = kLayoutBooklet;
        application.pdmBookletFit = 1;
        const std::optional<PRIVDEVMODE> record = backEnd.Prepared(application);
        ASSERT_TRUE(record.has_value());
        const JobOutcome outcome = backEnd.Print(*record, 2, fillPage);
        ASSERT_TRUE(outcome.ended);
        const qx::test::DecodedJob job = qx::e2e::Decoded(outcome.bytes, {2048});

        const auto [dotsPerInch, rowsPerInch] = BlackResolutionOf(job);
        const double across = double(c.sheetWidth - 2 * c.sideMargin) * dotsPerInch / 2400;
        const double down = double(c.sheetLength / 2 - 2 * kBottomMargin) * rowsPerInch / 2400;
        const std::vector<InkedHalf> pages = InkedHalves(job);
        ASSERT_EQ(pages.size(), 2u) << "pages 1 and 2 each on a half";
        for (const InkedHalf& half : pages) {
            EXPECT_LE(double(half.firstDot + half.dots), across + across / 100);
            EXPECT_LE(double(half.firstRow + half.rows), down + down / 100) << "the page ends within its half";
            EXPECT_GT(double(half.dots) / dotsPerInch, double(half.rows) / rowsPerInch) << "turned as the half is";
            EXPECT_GT(double(half.dots) * half.rows, across * down / 2) << "scaled to fill its half, not shrunk away";
        }
    }
}

// Copies of a drawn document: uncollated each page repeats at once; collated copies are
// spooled and replayed from the last page, copy after copy.
TEST_F(LayoutJob, CopiesRepeatTheDrawnPages)
{
    struct Case {
        const char* name;
        short collate;
        std::vector<int> sheets;
    };
    const Case cases[] = {{"uncollated", 0, {1, 1, 2, 2}}, {"collated", 1, {2, 1, 2, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PRIVDEVMODE application = Application();
        application.dm.dmCopies = 2;
        application.dm.dmCollate = c.collate;
        EXPECT_EQ(BarsPerSheet(PrintDecoded(Prepared(application), 2)), c.sheets);
    }
}

std::vector<std::vector<uint8_t>> Rows(const DecodedPage& page)
{
    std::vector<std::vector<uint8_t>> rows;
    for (const PlaneImage& plane : page.planes)
        rows.insert(rows.end(), plane.rows.begin(), plane.rows.end());
    return rows;
}

// A watermark over drawn Letter pages adds ink to the first page only when asked, and leaves
// the other pages exactly as they print without it.
TEST_F(LayoutJob, WatermarkMarksTheFirstPageOnlyWhenAsked)
{
    constexpr WORD kCustomAngle = 0x2000;
    const PRIVDEVMODE plainRecord = Prepared(LetterApplication());
    const qx::test::DecodedJob plain = PrintDecoded(plainRecord, 3, PageBars);
    ASSERT_EQ(plain.pages.size(), 3u);
    for (const bool firstOnly : {true, false}) {
        SCOPED_TRACE(firstOnly ? "first page only" : "every page");
        PRIVDEVMODE application = LetterApplication();
        application.pdmFlags |= kJobFlagWatermark;
        application.pdmWatermarkColor = 0;
        application.pdmWatermarkFlags = static_cast<WORD>(kCustomAngle | 53 | (firstOnly ? kFirstPageOnly : 0));
        const qx::test::DecodedJob marked = PrintDecoded(Prepared(application), 3, PageBars);
        ASSERT_EQ(marked.pages.size(), 3u);
        const std::vector<size_t> plainInk = qx::e2e::InkPerPage(plain);
        const std::vector<size_t> markedInk = qx::e2e::InkPerPage(marked);
        EXPECT_GT(markedInk[0], plainInk[0]);
        for (size_t page = 1; page < 3; ++page) {
            SCOPED_TRACE(page + 1);
            if (firstOnly)
                EXPECT_EQ(Rows(marked.pages[page]), Rows(plain.pages[page]));
            else
                EXPECT_GT(markedInk[page], plainInk[page]);
        }
    }
}

// Colour ink at draft quality (the palettised colour plane): a red fill over most of each
// page prints every row of it, on every page of the job.
TEST_F(LayoutJob, DraftColourFillPrintsWholePages)
{
    constexpr COLORREF kRed = 0x0000FF;
    const auto redFill = [](qx::host::Job& job, int) {
        const RECTL page = WholePage(job);
        job.FillRect(RECTL{page.right / 8, page.bottom / 8, page.right * 7 / 8, page.bottom * 7 / 8},
                     qx::host::Brush::Solid(kRed));
    };
    const JobOutcome outcome = printer_.Print(Prepared(Application()), 3, redFill);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.lastError, 0u);
    const qx::test::DecodedJob job = qx::e2e::Decoded(outcome.bytes);
    ASSERT_EQ(job.pages.size(), 3u);
    for (const DecodedPage& page : job.pages)
        EXPECT_GT(page.rowCount, 1500u);
}

TEST_F(LayoutJob, TheSameJobTwiceGivesTheSameBytes)
{
    const PRIVDEVMODE record = Prepared(Application());
    const JobOutcome first = printer_.Print(record, 3, PageBars);
    const JobOutcome second = printer_.Print(record, 3, PageBars);
    ASSERT_FALSE(first.bytes.empty());
    EXPECT_EQ(qx::e2e::WithoutClock(first.bytes), qx::e2e::WithoutClock(second.bytes));
}

std::vector<std::tuple<std::string, std::string, char, std::vector<uint8_t>>> SortedCommands(
    const qx::test::DecodedJob& job)
{
    std::vector<std::tuple<std::string, std::string, char, std::vector<uint8_t>>> commands;
    for (const qx::test::PclCommand& c : job.commands)
        commands.emplace_back(c.group, c.value, c.terminator, c.data);
    std::sort(commands.begin(), commands.end());
    return commands;
}

// Spooled, the document is replayed from its last page; apart from that order the printer
// gets the same pages, command for command, and the same job header.
TEST_F(LayoutJob, SpoolModeGivesTheDirectPagesInReplayOrder)
{
    PRIVDEVMODE application = Application();
    const JobOutcome direct = printer_.Print(Prepared(application), 3, PageBars);
    application.pdmFlags |= kSpoolFlag;
    const JobOutcome spooled = printer_.Print(Prepared(application), 3, PageBars);
    const qx::test::DecodedJob directJob = qx::e2e::Decoded(qx::e2e::WithoutClock(direct.bytes));
    const qx::test::DecodedJob spooledJob = qx::e2e::Decoded(qx::e2e::WithoutClock(spooled.bytes));
    ASSERT_EQ(directJob.pages.size(), 3u);
    ASSERT_EQ(spooledJob.pages.size(), 3u);
    for (size_t page = 0; page < 3; ++page) {
        SCOPED_TRACE(page + 1);
        EXPECT_EQ(Rows(spooledJob.pages[2 - page]), Rows(directJob.pages[page]));
    }
    EXPECT_EQ(spooledJob.pjlLines, directJob.pjlLines);
    EXPECT_EQ(SortedCommands(spooledJob), SortedCommands(directJob));
}

} // namespace
