// Replication detection: the shortest run of equal pixels in five sample rows estimates the
// factor; the runs of the busiest row and the runs of equal rows are cut into cells, one per
// pixel of the image before replication.
#include "enhance/replication/replication_detector.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qx::enhance {
namespace {

constexpr int32_t kMinFactor = 3;
constexpr int32_t kMaxFactor = 8;
constexpr int32_t kRejected = 200;

bool SamePixel(const BYTE* a, const BYTE* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Calls visit(length, closedByChange) for each run of equal pixels of a row, left to right;
// the last run is reported as not closed by a change.
template <class Visit>
void ForEachRun(const BYTE* row, int32_t width, Visit visit)
{
    int32_t run = 1;
    for (int32_t x = 1; x < width; ++x) {
        if (SamePixel(row + 3 * (x - 1), row + 3 * x)) {
            ++run;
        } else {
            visit(run, true);
            run = 1;
        }
    }
    visit(run, false);
}

bool SameRow(const ImageView& image, int32_t a, int32_t b)
{
    return std::memcmp(image.Row(a), image.Row(b), static_cast<size_t>(image.width) * 3) == 0;
}

} // namespace

int32_t ReplicationDetector::Cutter::Split(int32_t n)
{
    int32_t cells = 0;
    while (n > 0) {
        if (streak >= period && n >= 2 * e + s) {
            ++cells;
            n -= e + s;
            streak = 0;
        }
        if (n == e + s) {
            ++cells;
            n = 0;
            streak = 0;
        } else if (n > 0) {
            ++streak;
            ++cells;
            n -= std::min(n, e);
        }
    }
    return cells;
}

int32_t ReplicationDetector::Cutter::Cells(int32_t n)
{
    if (n == e || n == e + s) {
        streak = n == e ? streak + 1 : 0;
        return 1;
    }
    return Split(n);
}

ReplicationDetector::Estimate ReplicationDetector::EstimateFactor(const ImageView& image) const
{
    const int32_t w = image.width;
    const int32_t h = image.height;
    const int32_t fromBottom[5] = {h - 1, h * 3 / 4, h / 2, h / 4, 0};
    Estimate estimate{w, 0};
    int32_t mostChanges = -1;
    for (const int32_t b : fromBottom) {
        const int32_t row = h - 1 - b;
        int32_t changes = 0;
        ForEachRun(image.Row(row), w, [&](int32_t run, bool closed) {
            if (closed) {
                ++changes;
                estimate.d = std::min(estimate.d, run);
            }
        });
        if (changes > mostChanges) {
            mostChanges = changes;
            estimate.referenceRow = row;
        }
    }
    if (mostChanges <= w / estimate.d / estimate.d)
        estimate.d += kRejected;
    return estimate;
}

// The period of the alternation of runs of d and d + 1 in the reference row: how many short
// runs (or, on a long base, long runs) stand between two of the other length.
int32_t ReplicationDetector::Period(const ImageView& image, int32_t row, int32_t d, bool* longBase) const
{
    int32_t longSum = 0, shortSum = 0;
    int32_t longMin = image.width, shortMin = image.width;
    bool longSeen = false, shortSeen = false;
    ForEachRun(image.Row(row), image.width, [&](int32_t run, bool closed) {
        if (!closed)
            return;
        if (run == d + 1) {
            longSum += run;
            if (longSeen)
                shortMin = std::min(shortMin, shortSum);
            longSeen = true;
            shortSum = 0;
        } else if (run == d) {
            shortSum += run;
            if (shortSeen)
                longMin = std::min(longMin, longSum);
            shortSeen = true;
            longSum = 0;
        } else {
            longSeen = shortSeen = false;
            longSum = shortSum = 0;
        }
    });
    *longBase = false;
    int32_t period = shortMin / d;
    if (period == 0) {
        period = longMin / (d + 1);
        *longBase = period != 0;
    }
    return period == 0 ? 1 : period;
}

int32_t ReplicationDetector::CountColumnCells(const ImageView& image, int32_t row, Cutter cutter) const
{
    int32_t cells = 0;
    ForEachRun(image.Row(row), image.width, [&](int32_t run, bool) { cells += cutter.Cells(run); });
    return cells;
}

// Runs of equal rows from the top, the last one closed against the top row (an image
// whose bottom row equals its top row leaves its last run open, and only its full cells
// count). Sets r_, the shortest run seen.
int32_t ReplicationDetector::CountRowCells(const ImageView& image, int32_t d, int32_t period)
{
    const int32_t h = image.height;
    r_ = std::min(d, h);
    Cutter cutter{r_, 1, period, 0};
    int32_t cells = 0;
    int32_t n = 1;
    bool first = true;
    const auto close = [&] {
        if (first) {
            // The first run is one cell up to r + 1 rows; a longer one is a cell of r and
            // the rest cut as usual.
            first = false;
            cells += n > r_ + 1 ? 1 + cutter.Split(n - r_) : 1;
        } else {
            r_ = std::min(r_, n);
            cutter.e = r_;
            cells += cutter.Cells(n);
        }
        n = 0;
    };
    for (int32_t y = 1; y <= h && r_ >= kMinFactor; ++y) {
        const bool same = y < h ? SameRow(image, y, y - 1) : SameRow(image, 0, h - 1);
        if (!same)
            close();
        if (y < h)
            ++n;
    }
    if (n > r_ + 1)
        cells += cutter.Split(n) - 1;
    if (cells == 0)
        r_ = 1;
    return cells;
}

void ReplicationDetector::Axis::Distribute(int32_t pixels, int32_t cells)
{
    cellOf.assign(static_cast<size_t>(pixels) + 1, 0);
    offset.assign(static_cast<size_t>(pixels) + 1, 0);
    first.assign(static_cast<size_t>(cells) + 1, 0);
    const int32_t base = pixels / cells;
    const int32_t extra = pixels % cells;
    int32_t remainder = 0;
    int32_t start = 0;
    for (int32_t cell = 0; cell < cells; ++cell) {
        int32_t length = base;
        remainder += extra;
        if (remainder >= cells) {
            remainder -= cells;
            ++length;
        }
        first[cell] = start;
        for (int32_t i = 0; i < length; ++i) {
            cellOf[start + i] = cell;
            offset[start + i] = i;
        }
        start += length;
    }
    cellOf[pixels] = cells;
    first[cells] = pixels;
}

int32_t ReplicationDetector::Axis::Edge(int32_t cell, int32_t offsetInCell) const
{
    const int32_t cells = static_cast<int32_t>(first.size()) - 1;
    if (cell >= cells)
        return first[cells];
    return first[cell] + std::min(offsetInCell, first[cell + 1] - first[cell] - 1);
}

int32_t ReplicationDetector::Analyze(const ImageView& image)
{
    active_ = false;
    width_ = image.width;
    height_ = image.height;
    const Estimate estimate = EstimateFactor(image);
    d_ = estimate.d;
    if (d_ < kMinFactor || d_ > kMaxFactor || d_ == width_)
        return 0;
    bool longBase = false;
    const int32_t period = Period(image, estimate.referenceRow, d_, &longBase);
    const Cutter columnCutter{longBase ? d_ + 1 : d_, longBase ? -1 : 1, period, 0};
    const int32_t k = CountColumnCells(image, estimate.referenceRow, columnCutter);
    const int32_t l = CountRowCells(image, d_, period);
    if (r_ < kMinFactor || r_ > kMaxFactor || r_ == height_ || k > width_ || l > height_ || k <= 0 || l <= 0)
        return 0;
    try {
        columns_.Distribute(width_, k);
        rows_.Distribute(height_, l);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    active_ = true;
    return 0;
}

bool ReplicationDetector::Check(const RECT& rect) const
{
    ReducedRect reduced;
    return active_ && MapRect(rect, 0, &reduced) == 0 && reduced.width >= 1 && reduced.height >= 1;
}

int32_t ReplicationDetector::MapRect(const RECT& rect, int32_t margin, ReducedRect* result) const
{
    if (!active_ || rect.left < 0 || rect.top < 0 || rect.left > rect.right || rect.top > rect.bottom ||
        rect.right > width_ || rect.bottom > height_ || margin < 0)
        return -1;
    const int32_t k = reducedColumns();
    const int32_t l = reducedRows();
    const int32_t left = columns_.Cell(rect.left);
    const int32_t right = columns_.Cell(rect.right);
    const int32_t top = rows_.Cell(rect.top);
    const int32_t bottom = rows_.Cell(rect.bottom);
    ReducedRect& r = *result;
    r.margins[0] = std::min(margin, left);
    r.margins[1] = std::min(margin, top);
    r.margins[2] = std::min(margin, k - right);
    r.margins[3] = std::min(margin, l - bottom);
    const int32_t cells[4] = {left - r.margins[0], top - r.margins[1], right + r.margins[2], bottom + r.margins[3]};
    r.width = cells[2] - cells[0];
    r.height = cells[3] - cells[1];
    r.source = RECT{columns_.Edge(cells[0], columns_.offset[rect.left]), rows_.Edge(cells[1], rows_.offset[rect.top]),
                    columns_.Edge(cells[2], columns_.offset[rect.right]), rows_.Edge(cells[3], rows_.offset[rect.bottom])};
    return 0;
}

} // namespace qx::enhance
