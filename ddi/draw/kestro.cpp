/*
 * Smooths 24-bit rows by replacing neighbouring pixels of similar colour with their average.
 * KestroRowBuffer collects four rows; PairPass merges within each pair of rows, FourRowPass joins
 * matching shapes of the two pairs, and WriteBack paints the results and stores them in the
 * callers' rows. The passes communicate through code arrays, in which the leftmost column of a
 * shape holds its kind and colour and the others are marked as parts. KestroFilter derives a
 * threshold from the printed size and feeds the rows of a bitmap through such a buffer.
 */
#include "ddi/draw/kestro.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace ddi::draw {
namespace {

// Drops the lowest bit of blue, the low byte, so colours that differ only there count as equal and
// merged blue is even.
constexpr DWORD kColourMask = 0xFFFFFE;
constexpr DWORD kLightLimit = 0xE0E0E0;
// Where the grid of shapes starts in successive groups of four rows. Neighbouring groups get
// different offsets, so their shapes do not line up in the same columns.
constexpr int kPhases[8] = {0, 5, 2, 7, 1, 4, 6, 3};

DWORD Channel(DWORD c, int shift)
{
    return (c >> shift) & 0xFF;
}

// The packed word is compared as one number, so red, the top byte, decides first: 0xDFFFFE takes
// part, 0xE10000 does not.
bool TakesPart(DWORD c)
{
    return (c & kColourMask) <= kLightLimit;
}

bool Bit(LONG value, int bit)
{
    return ((value >> bit) & 1) != 0;
}

} // namespace

// Weighted towards green. A difference of 8 in each channel gives (24 + 32 + 16) / 8 = 9, and the
// division drops fractions, so a green step of 1 counts as 0.
LONG KestroDistance(DWORD a, DWORD b)
{
    a &= kColourMask;
    b &= kColourMask;
    const LONG dr = std::abs(static_cast<LONG>(Channel(a, 16)) - static_cast<LONG>(Channel(b, 16)));
    const LONG dg = std::abs(static_cast<LONG>(Channel(a, 8)) - static_cast<LONG>(Channel(b, 8)));
    const LONG db = std::abs(static_cast<LONG>(Channel(a, 0)) - static_cast<LONG>(Channel(b, 0)));
    return (3 * dr + 4 * dg + 2 * db) / 8;
}

// An odd sum goes either way: 65 and 66 give 65 rounded down and 66 rounded up. Most callers
// choose by a bit of the column number, so rounding does not shift a whole area one way.
DWORD KestroAverage(DWORD a, DWORD b, bool roundDown)
{
    const DWORD up = roundDown ? 0 : 1;
    DWORD result = 0;
    for (int shift : {0, 8, 16})
        result |= ((Channel(a, shift) + Channel(b, shift) + up) / 2) << shift;
    return result & kColourMask;
}

KestroRowBuffer::KestroRowBuffer(LONG width, LONG, LONG threshold) : width_(std::max<LONG>(width, 0)), threshold_(threshold)
{
    for (auto& row : rows_)
        row.assign(width_, 0);
    // The codes must start as none, because the passes write them only where pixels merge.
    for (auto& pair : pairs_) {
        pair.vertical.assign(width_, kNone);
        pair.verticalColour.assign(width_, 0);
        for (int r = 0; r < 2; ++r) {
            pair.rows[r].assign(width_, kRowNone);
            pair.rowColour[r].assign(width_, 0);
        }
    }
    group_.assign(width_, kGroupNone);
    groupColour_.assign(width_, 0);
}

// The pointer is kept until the fourth row of its group arrives, and only then are the pixels
// written, so all four rows must stay valid. Rows of an unfinished group remain unchanged.
void KestroRowBuffer::PushRow(BYTE* row)
{
    std::vector<DWORD>& words = rows_[held_];
    for (LONG x = 0; x < width_; ++x)
        words[x] = row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    sources_[held_] = row;
    ++held_;
    if (held_ == 2) {
        PairPass(0);
    } else if (held_ == 4) {
        PairPass(1);
        // Needs the codes of both pairs, and WriteBack needs them all, so Clear comes last. The
        // phase changes only here, which keeps the grids of the two pairs aligned.
        FourRowPass();
        WriteBack();
        phase_ = (phase_ + 1) % 8;
        Clear();
        held_ = 0;
    }
}

// The colours may stay stale: they are read only where a code says that one was stored.
void KestroRowBuffer::Clear()
{
    for (auto& pair : pairs_) {
        std::fill(pair.vertical.begin(), pair.vertical.end(), kNone);
        for (auto& r : pair.rows)
            std::fill(r.begin(), r.end(), kRowNone);
    }
    std::fill(group_.begin(), group_.end(), kGroupNone);
}

void KestroRowBuffer::PairPass(int pair)
{
    const std::vector<DWORD>& a = rows_[2 * pair];
    const std::vector<DWORD>& b = rows_[2 * pair + 1];
    PairCodes& codes = pairs_[pair];
    // Columns left of the offset are not merged in this group; k counts from the start of the
    // grid.
    const LONG offset = kPhases[phase_];
    bool squareAt2 = false; // a square over the columns k-3..k-2 of this quad
    for (LONG i = offset; i < width_; ++i) {
        const LONG k = i - offset;
        if (k % 4 == 0)
            squareAt2 = false;
        if (!TakesPart(a[i]) || !TakesPart(b[i]))
            continue;
        // Tolerance halves as the shape grows: with a threshold of 24, two pixels merge below 24,
        // two columns below 12 and two squares below 6.
        if (KestroDistance(a[i], b[i]) < threshold_) {
            codes.vertical[i] = kPair;
            codes.verticalColour[i] = KestroAverage(a[i], b[i], Bit(k, 0));
            // An odd k closes a two-column cell. The test on k also keeps i - 1 inside the grid.
            if ((k & 1) != 0 && codes.vertical[i - 1] == kPair &&
                KestroDistance(codes.verticalColour[i - 1], codes.verticalColour[i]) < threshold_ / 2) {
                codes.vertical[i - 1] = kSquare;
                codes.vertical[i] = kSquarePart;
                codes.verticalColour[i - 1] = KestroAverage(codes.verticalColour[i - 1], codes.verticalColour[i], Bit(k, 1));
                // The last column of a quad: the squares at k-3 and k-1 become one shape four
                // columns wide.
                if (k % 4 == 3 && squareAt2 &&
                    KestroDistance(codes.verticalColour[i - 3], codes.verticalColour[i - 1]) < threshold_ / 4) {
                    codes.vertical[i - 3] = kWide;
                    codes.vertical[i - 2] = codes.vertical[i - 1] = codes.vertical[i] = kWidePart;
                    codes.verticalColour[i - 3] =
                        KestroAverage(codes.verticalColour[i - 3], codes.verticalColour[i - 1], Bit(k, 2));
                }
                if (k % 4 == 1)
                    squareAt2 = true;
            }
            continue;
        }
        // Merging along a row is tried only where neither column of the cell merged vertically, so
        // the two kinds do not overlap.
        if ((k & 1) != 0 && codes.vertical[i - 1] == kNone) {
            TryRowPairs(pair, 0, i, k);
            TryRowPairs(pair, 1, i, k);
        }
    }
}

void KestroRowBuffer::TryRowPairs(int pair, int r, LONG i, LONG k)
{
    const std::vector<DWORD>& row = rows_[2 * pair + r];
    std::vector<BYTE>& codes = pairs_[pair].rows[r];
    std::vector<DWORD>& colours = pairs_[pair].rowColour[r];
    if (KestroDistance(row[i - 1], row[i]) >= threshold_)
        return;
    codes[i - 1] = kRowPair;
    codes[i] = kRowPairPart;
    colours[i - 1] = KestroAverage(row[i - 1], row[i], true);
    // k moves in steps of two here, so a quad can start at any even column of the grid. The check
    // on k keeps i - 3 from falling before it.
    if (k >= 3 && codes[i - 3] == kRowPair && KestroDistance(colours[i - 3], colours[i - 1]) < threshold_ / 2) {
        codes[i - 3] = kRowQuad;
        codes[i - 2] = codes[i - 1] = codes[i] = kRowQuadPart;
        colours[i - 3] = KestroAverage(colours[i - 3], colours[i - 1], Bit(k, 2));
    }
}

void KestroRowBuffer::FourRowPass()
{
    PairCodes& upper = pairs_[0];
    PairCodes& lower = pairs_[1];
    // Stops three columns early so that a group of four starting here fits inside the row.
    for (LONG col = 0; col < width_ - 3;) {
        // The widest shape is tried first. With a threshold of 24 the two halves must differ by
        // less than 3, and a threshold below 8 allows no blocks at all.
        if (upper.vertical[col] == kWide && lower.vertical[col] == kWide &&
            KestroDistance(upper.verticalColour[col], lower.verticalColour[col]) < threshold_ / 8) {
            group_[col] = kBlock;
            std::fill(group_.begin() + col + 1, group_.begin() + col + 4, kBlockPart);
            groupColour_[col] = KestroAverage(upper.verticalColour[col], lower.verticalColour[col], Bit(col, 2));
            // Two adjoining blocks join into one of eight columns. The left one then stops being a
            // plain block, so a third starts afresh. The test includes equality, so identical
            // colours join even when the limit is 0.
            if (col >= 4 && group_[col - 4] == kBlock &&
                KestroDistance(groupColour_[col - 4], groupColour_[col]) <= threshold_ / 16) {
                group_[col - 4] = kWideBlock;
                std::fill(group_.begin() + col - 3, group_.begin() + col + 4, kWideBlockPart);
                groupColour_[col - 4] = KestroAverage(groupColour_[col - 4], groupColour_[col], Bit(col, 3));
            }
            col += 4;
        } else if (upper.vertical[col] == kSquare && lower.vertical[col] == kSquare &&
                   KestroDistance(upper.verticalColour[col], lower.verticalColour[col]) < threshold_ / 4) {
            group_[col] = kTall;
            group_[col + 1] = kTallPart;
            groupColour_[col] = KestroAverage(upper.verticalColour[col], lower.verticalColour[col], Bit(col, 1));
            col += 2;
        } else if (upper.vertical[col] == kPair && lower.vertical[col] == kPair &&
                   KestroDistance(upper.verticalColour[col], lower.verticalColour[col]) < threshold_ / 2) {
            group_[col] = kColumn;
            groupColour_[col] = KestroAverage(upper.verticalColour[col], lower.verticalColour[col], Bit(col, 0));
            col += 1;
        } else if (upper.rows[1][col] == kRowPair && lower.rows[0][col] == kRowPair &&
                   KestroDistance(upper.rowColour[1][col], lower.rowColour[0][col]) < threshold_ / 2) {
            group_[col] = kCross;
            group_[col + 1] = kCrossPart;
            groupColour_[col] = KestroAverage(upper.rowColour[1][col], lower.rowColour[0][col], Bit(col, 1));
            // The pixels now belong to the cross, so the row codes are dropped and WriteBack
            // paints them once.
            upper.rows[1][col] = upper.rows[1][col + 1] = kRowNone;
            lower.rows[0][col] = lower.rows[0][col + 1] = kRowNone;
            col += 2;
        } else {
            col += 1;
        }
    }
}

void KestroRowBuffer::WriteBack()
{
    auto paint = [this](int firstRow, int lastRow, LONG col, LONG count, DWORD colour) {
        for (int r = firstRow; r <= lastRow; ++r)
            for (LONG x = col; x < std::min(width_, col + count); ++x)
                rows_[r][x] = colour;
    };
    // Pair shapes go first and four-row groups after them, so a group's colour replaces those of
    // the shapes it was made from.
    for (int pair = 0; pair < 2; ++pair) {
        const PairCodes& codes = pairs_[pair];
        for (LONG col = 0; col < width_; ++col) {
            switch (codes.vertical[col]) {
            case kPair: paint(2 * pair, 2 * pair + 1, col, 1, codes.verticalColour[col]); break;
            case kSquare: paint(2 * pair, 2 * pair + 1, col, 2, codes.verticalColour[col]); break;
            case kWide: paint(2 * pair, 2 * pair + 1, col, 4, codes.verticalColour[col]); break;
            default: break;
            }
            for (int r = 0; r < 2; ++r) {
                if (codes.rows[r][col] == kRowPair)
                    paint(2 * pair + r, 2 * pair + r, col, 2, codes.rowColour[r][col]);
                else if (codes.rows[r][col] == kRowQuad)
                    paint(2 * pair + r, 2 * pair + r, col, 4, codes.rowColour[r][col]);
            }
        }
    }
    for (LONG col = 0; col < width_; ++col) {
        switch (group_[col]) {
        case kColumn: paint(0, 3, col, 1, groupColour_[col]); break;
        case kTall: paint(0, 3, col, 2, groupColour_[col]); break;
        case kCross: paint(1, 2, col, 2, groupColour_[col]); break;
        case kBlock: paint(0, 3, col, 4, groupColour_[col]); break;
        case kWideBlock: paint(0, 3, col, 8, groupColour_[col]); break;
        default: break;
        }
    }
    // All pixels are stored, the unmerged ones with their old values. Just 3 * width_ bytes per
    // row are written, so row padding is untouched.
    for (int r = 0; r < 4; ++r) {
        BYTE* out = sources_[r];
        for (LONG x = 0; x < width_; ++x) {
            const DWORD c = rows_[r][x];
            out[3 * x] = static_cast<BYTE>(c);
            out[3 * x + 1] = static_cast<BYTE>(c >> 8);
            out[3 * x + 2] = static_cast<BYTE>(c >> 16);
        }
    }
}

LONG KestroFilter::Setup(LONG width, LONG height, BYTE* bits, LONG srcWidth, LONG srcHeight, WORD dstWidth,
                         WORD dstHeight, LONG slope, LONG offset, LONG)
{
    // The same as rounding 3 * width up to 4 bytes: 21 pixels give 66, cut to 64.
    stride_ = ((width + 1) * 3) & ~3;
    height_ = height;
    bits_ = bits;
    // Set before the early return, so that without a source size the filter merges nothing.
    threshold_ = 0;
    if (srcWidth == 0 || srcHeight == 0)
        return 0;
    // The shorter printed side. The height may be negative, hence the absolute value, and the
    // products are 64-bit so they do not overflow.
    const int64_t m = std::min<int64_t>(int64_t{width} * dstWidth / srcWidth, std::llabs(int64_t{height} * dstHeight / srcHeight));
    if (m >= 72) {
        // With m = 2400, slope 1000 and offset 50000 this is 24.5, cut to 24. Results below 5 turn
        // merging off.
        const auto t = static_cast<LONG>(std::floor(static_cast<double>(m * slope + offset) * 0.00001));
        threshold_ = t >= 5 ? t : 0;
    }
    return threshold_;
}

// Needs Setup first. Each call starts a new buffer, so the phase restarts and up to three rows at
// the end of the range stay unfiltered.
void KestroFilter::FilterRows(LONG x0, LONG y0, LONG x1, LONG y1)
{
    if (x1 - x0 <= 8 || bits_ == nullptr)
        return;
    KestroRowBuffer buffer(x1 - x0, 0, threshold_);
    const LONG rows = std::labs(height_);
    for (LONG y = std::max<LONG>(y0, 0); y < std::min(y1, rows); ++y) {
        // y counts from the top. A positive height means rows stored bottom-up: of 100 rows, y = 0
        // is stored row 99.
        const LONG stored = height_ > 0 ? height_ - y - 1 : y;
        buffer.PushRow(bits_ + int64_t{stored} * stride_ + 3 * x0);
    }
}

} // namespace ddi::draw

extern "C" ddi::draw::KestroFilter* KestroCreate()
{
    // Returns null when memory runs out, so no exception crosses the C interface.
    return new (std::nothrow) ddi::draw::KestroFilter();
}
