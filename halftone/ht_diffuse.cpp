// Error diffusion with noise thresholds: half of every dot's error goes to the next dot
// of the row and half to the same dot of the next row; the threshold is one of the 256
// noise values of the diffusion table, entered at the plane's random byte.
#include "halftone/ht_common.h"
#include "halftone/ht_routines.h"

#include <cstdint>

namespace {

enum class Remainders { ByParity, AlwaysA };

struct NoiseRow {
    const uint8_t* input;
    int32_t count;
    int32_t firstDot;
    int16_t* errors;
    const uint8_t* record;
    const uint8_t* table;
    uint8_t* rows[3];
    int planes;        // bit planes written
    int noiseShift;    // 0, 1 or 2
    Remainders remainders;
    bool blankTest;
    bool third;        // the next row gets a third of the error, not a half
};

NoiseRow RowOf(const ILPlaneState& p, int planes, int noiseShift)
{
    NoiseRow row{p.input, p.dotCount, p.firstDot, p.errorRow, p.record, p.diffusionTable,
                 {p.bitRows[0], p.bitRows[1], p.bitRows[2]}, planes, noiseShift, Remainders::ByParity, true, false};
    if (planes == 1 && p.secondPass)
        row.rows[0] = p.bitRows[1];
    return row;
}

// The part of the carry that goes down to the next row.
int16_t Down(int16_t carry, bool third)
{
    return third ? static_cast<int16_t>(carry / 3) : Half(carry);
}

// Where a diffused dot keeps its error: its own cell and the next cell in scan order.
struct Cells {
    int32_t own;
    int32_t next;
};

// One dot: the remainder joins the carry, the noise threshold decides the extra level, the
// error is split between the cell below and the next dot. Returns the printed level.
int32_t DiffuseDot(const NoiseRow& row, int32_t x, Cells cells, bool oddAddsA, int32_t threshold, int16_t& carry)
{
    const uint8_t v = row.input[x];
    int32_t level = 0;
    if (v != 0) {
        const RecordEntry e = ShortEntry(row.record, v);
        const bool odd = ((row.firstDot + x) & 1) != 0;
        const bool addA = row.remainders == Remainders::AlwaysA || odd == oddAddsA;
        carry = Wrap16(carry + (addA ? e.remainderA : e.remainderB));
        level = e.base;
        if (carry >= threshold) {
            carry = Wrap16(carry - e.step);
            ++level;
        }
    }
    const int16_t down = Down(carry, row.third);
    const int16_t next = row.errors[cells.next];
    row.errors[cells.own] = down;
    carry = Wrap16(carry + next - down);
    return level;
}

void ClearCells(int16_t* cells, int32_t from, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        cells[from + i] = 0;
}

// The square-dot scan, specialised by the bits it writes and how it splits the error: the
// row's fields live in registers and each group's bits are gathered before one write per
// bit row (the byte-by-byte read-modify-write chained the dots through memory).
template <int Planes, bool Third, bool AlwaysA>
class Scan {
public:
    explicit Scan(const NoiseRow& row)
        : input_(row.input), errors_(row.errors), record_(row.record), table_(row.table), count_(row.count),
          oddFirst_((row.firstDot & 1) != 0), shift_(row.noiseShift), blankTest_(row.blankTest)
    {
        for (int b = 0; b < Planes; ++b)
            rows_[b] = row.rows[b];
    }

    void LeftToRight(uint16_t randomByte) const
    {
        int32_t carry = errors_[0];
        errors_[0] = 0;
        int32_t k = randomByte;
        for (int32_t x0 = 0; x0 < count_; x0 += 8, k += 8) {
            if (k > 248)
                k = 0;
            if (blankTest_ && count_ - x0 > 16 && AllZero(input_ + x0, 16)) {
                ClearCells(errors_, x0, 8);
                carry = 0;
                continue;
            }
            uint32_t bits[Planes] = {};
#pragma GCC unroll 8
            for (int32_t i = 0; i < 8; ++i) {
                const int32_t x = x0 + i;
                const int32_t level = Dot(x, x + 1, true, NoiseThreshold(table_, k + i) >> shift_, carry);
                Gather(bits, level, 7 - i);
            }
            Write(bits, x0 / 8);
        }
    }

    // From the right end; the remainders swap parities.
    void RightToLeft(uint16_t randomByte) const
    {
        const int32_t last = count_ - 1;
        int32_t carry = errors_[last];
        errors_[last] = 0;
        int32_t k = (randomByte + count_ - 1) & 255;
        const bool wholeBytes = (count_ & 7) == 0;
        for (int32_t x0 = last; x0 >= 0; x0 -= 8, k -= 8) {
            if (k < 7)
                k = 255;
            if (blankTest_ && x0 + 1 > 16 && AllZero(input_ + x0 - 15, 16)) {
                ClearCells(errors_, x0 - 7, 8);
                carry = 0;
                continue;
            }
            uint32_t bits[Planes] = {};
#pragma GCC unroll 8
            for (int32_t i = 0; i < 8; ++i) {
                const int32_t x = x0 - i;
                const int32_t level = Dot(x, x - 1, false, NoiseThreshold(table_, k - i) >> shift_, carry);
                if (wholeBytes)
                    Gather(bits, level, i);
                else
                    SetLevelBits(rows_, Planes, x / 8, static_cast<uint8_t>(1 << i), level);
            }
            Write(bits, x0 / 8);
        }
    }

private:
    // One dot: the remainder joins the carry, the noise threshold decides the extra level,
    // the error is split between the cell below and the next dot. Returns the level. The
    // carry is kept unwrapped (its low 16 bits are the carry), everything that does not
    // depend on it is settled first, so the chain from one dot to the next stays short, and
    // the decisions are selects: dots fall at random, branches on them would mispredict.
    int32_t Dot(int32_t x, int32_t next, bool oddAddsA, int32_t threshold, int32_t& carry) const
    {
        const uint8_t v = input_[x];
        const uint8_t* e = record_ + 4 * v;
        const bool addA = AlwaysA || (oddFirst_ != ((x & 1) != 0)) == oddAddsA;
        const int32_t live = -static_cast<int32_t>(v != 0);
        const int32_t remainder = (addA ? e[1] : e[3]) & live;
        const int32_t limit = (threshold & live) | (INT32_MAX & ~live); // a blank dot takes no level
        const int16_t ahead = errors_[next];
        const int16_t kept = Wrap16(carry + remainder);
        const int32_t dot = kept >= limit;
        const int16_t c = Wrap16(kept - (e[2] & -dot));
        const int16_t down = Down(c, Third);
        errors_[x] = down;
        carry = c - down + ahead;
        return (e[0] + dot) & live;
    }

    static void Gather(uint32_t* bits, int32_t level, int32_t shift)
    {
        for (int b = 0; b < Planes; ++b)
            bits[b] |= static_cast<uint32_t>((level >> b) & 1) << shift;
    }

    void Write(const uint32_t* bits, int32_t offset) const
    {
        for (int b = 0; b < Planes; ++b)
            rows_[b][offset] |= static_cast<uint8_t>(bits[b]);
    }

    const uint8_t* input_;
    int16_t* errors_;
    const uint8_t* record_;
    const uint8_t* table_;
    uint8_t* rows_[3] = {};
    int32_t count_;
    bool oddFirst_;
    int shift_;
    bool blankTest_;
};

template <int Planes, bool Third, bool AlwaysA>
void RunScan(const NoiseRow& row, const ILPlaneState& p)
{
    const Scan<Planes, Third, AlwaysA> scan(row);
    if (p.direction == 1)
        scan.LeftToRight(p.randomByte);
    else
        scan.RightToLeft(p.randomByte);
}

void Diffuse(const NoiseRow& row, const ILPlaneState& p)
{
    if (row.count <= 0)
        return;
    if (row.third)
        RunScan<1, true, true>(row, p);
    else if (row.planes == 1)
        RunScan<1, false, false>(row, p);
    else if (row.planes == 2)
        RunScan<2, false, false>(row, p);
    else
        RunScan<3, false, false>(row, p);
}

// Dots twice as dense in x as in y: the dots at even positions are diffused with one
// error cell per pair, the dots at odd positions are dithered against the matrix.
struct AnisoRow {
    NoiseRow noise;
    const uint8_t* matrix;
    int32_t width;
    int32_t column; // of the run's first pair
};

uint8_t DitheredDot(const AnisoRow& row, int32_t dot, int32_t column)
{
    return row.noise.input[dot] >= row.matrix[column] ? 1 : 0;
}

void AnisoLeftToRight(const AnisoRow& row, uint16_t randomByte)
{
    const NoiseRow& n = row.noise;
    int16_t carry = n.errors[0];
    n.errors[0] = 0;
    int32_t k = randomByte;
    int32_t column = row.column;
    for (int32_t x0 = 0; x0 < n.count; x0 += 8, k += 4, column += 4) {
        if (k > 248)
            k = 0;
        if (column > 120)
            column = 0;
        if (n.count - x0 > 16 && AllZero(n.input + x0, 16)) {
            ClearCells(n.errors, x0 / 2, 4);
            carry = 0;
            continue;
        }
        uint8_t bits = 0;
        for (int32_t j = 0; j < 4; ++j) {
            const int32_t pair = x0 / 2 + j;
            const int32_t level = DiffuseDot(n, 2 * pair, {pair, pair + 1}, true, NoiseThreshold(n.table, k + j), carry);
            if (level & 1)
                bits |= static_cast<uint8_t>(0x80 >> (2 * j));
            if (DitheredDot(row, 2 * pair + 1, column + j))
                bits |= static_cast<uint8_t>(0x40 >> (2 * j));
        }
        n.rows[0][x0 / 8] |= bits;
    }
}

void AnisoRightToLeft(const AnisoRow& row, uint16_t randomByte)
{
    const NoiseRow& n = row.noise;
    const int32_t pairs = n.count / 2;
    int16_t carry = n.errors[pairs - 1];
    n.errors[pairs - 1] = 0;
    int32_t k = (randomByte + pairs - 1) & 255;
    int32_t column = (row.column + pairs - 1) % row.width;
    for (int32_t x0 = n.count - 8; x0 >= 0; x0 -= 8, k -= 4, column -= 4) {
        if (k < 7)
            k = 255;
        if (column <= 6)
            column = row.width - 1;
        if (x0 + 8 > 16 && AllZero(n.input + x0 - 8, 16)) {
            ClearCells(n.errors, x0 / 2, 4);
            carry = 0;
            continue;
        }
        uint8_t bits = 0;
        for (int32_t j = 0; j < 4; ++j) {
            const int32_t pair = x0 / 2 + 3 - j;
            const int32_t level = DiffuseDot(n, 2 * pair, {pair, pair - 1}, false, NoiseThreshold(n.table, k - j), carry);
            if (DitheredDot(row, 2 * pair + 1, column - j))
                bits |= static_cast<uint8_t>(1 << (2 * j));
            if (level & 1)
                bits |= static_cast<uint8_t>(2 << (2 * j));
        }
        n.rows[0][x0 / 8] |= bits;
    }
}

} // namespace

void HTRowDiffuse(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    const ILPlaneState& p = planes[index];
    Diffuse(RowOf(p, 1, 0), p);
}

void HTRowDiffuseMulti(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    const ILPlaneState& p = planes[index];
    Diffuse(RowOf(p, 2, 1), p);
}

void HTRowDiffuseMulti8(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    const ILPlaneState& p = planes[index];
    Diffuse(RowOf(p, 3, 2), p);
}

// Every dot adds remainder A, the next row gets a third of the error, no blank test.
void HTRowDiffuseAniso1200(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    const ILPlaneState& p = planes[index];
    NoiseRow row = RowOf(p, 1, 0);
    row.remainders = Remainders::AlwaysA;
    row.blankTest = false;
    row.third = true;
    Diffuse(row, p);
}

void HTRowDiffuseAniso(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    const ILPlaneState& p = planes[index];
    if (p.dotCount <= 0)
        return;
    const int32_t width = p.matrixWidth;
    AnisoRow row{RowOf(p, 1, 0), p.matrixRows[p.secondPass ? 1 : 0], width, (p.matrixPhase + p.firstDot) % width};
    if (p.direction == 1)
        AnisoLeftToRight(row, p.randomByte);
    else
        AnisoRightToLeft(row, p.randomByte);
}
