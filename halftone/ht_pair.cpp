// Cyan and magenta diffused together: each ink keeps its own error, but while the sum of
// the two stays below one level step at most one of them gets a dot, the one with the
// larger error, so light mixtures do not print both inks on one pixel.
#include "halftone/ht_common.h"
#include "halftone/ht_routines.h"

namespace {

struct Ink {
    const uint8_t* input;
    int16_t* errors;
    uint8_t* rows[3];
};

struct PairRow {
    Ink inks[2]; // cyan, magenta
    int32_t count;
    const uint8_t* record;
    const uint8_t* table;
    int planes;
    int noiseShift;
    uint16_t randomByte;
    bool leftToRight;
};

Ink InkOf(const ILPlaneState& p, int planes, bool secondPass)
{
    Ink ink{p.input, p.errorRow, {p.bitRows[0], p.bitRows[1], p.bitRows[2]}};
    if (planes == 1 && secondPass)
        ink.rows[0] = p.bitRows[1];
    return ink;
}

PairRow RowOf(const ILPlaneState& cyan, const ILPlaneState& magenta, int planes, int noiseShift)
{
    return {{InkOf(cyan, planes, cyan.secondPass), InkOf(magenta, planes, cyan.secondPass)},
            cyan.dotCount,
            cyan.record,
            cyan.diffusionTable,
            planes,
            noiseShift,
            cyan.randomByte,
            cyan.direction == 1};
}

bool BlankGroup(const PairRow& row, int32_t from)
{
    return AllZero(row.inks[0].input + from, 16) && AllZero(row.inks[1].input + from, 16);
}

// The scan of a row pair, specialised by the bit planes it writes: the carries stay in
// registers (unwrapped: their low 16 bits are the carry) and each group's bits are gathered
// before one write per bit row.
template <int Planes>
class PairScan {
public:
    explicit PairScan(PairRow& row) : row_(row) {}

    void LeftToRight()
    {
        StartCarries(0);
        int32_t n = row_.randomByte;
        for (int32_t x0 = 0; x0 < row_.count; x0 += 8, n += 8) {
            if (n > 248)
                n = 0;
            if (row_.count - x0 > 16 && BlankGroup(row_, x0)) {
                ClearGroup(x0);
                continue;
            }
            uint32_t bits[2][Planes] = {};
#pragma GCC unroll 8
            for (int32_t k = 0; k < 8; ++k) {
                const int32_t threshold = NoiseThreshold(row_.table, n + k) >> row_.noiseShift;
                Column(x0 + k, x0 + k + 1, threshold, bits, 7 - k);
            }
            Write(bits, x0 / 8);
        }
    }

    void RightToLeft()
    {
        StartCarries(row_.count - 1);
        int32_t n = (row_.randomByte + row_.count - 1) & 255;
        const bool wholeBytes = (row_.count & 7) == 0;
        for (int32_t x0 = row_.count - 1; x0 >= 0; x0 -= 8, n -= 8) {
            if (n < 7)
                n = 255;
            if (x0 + 1 > 16 && BlankGroup(row_, x0 - 15)) {
                ClearGroup(x0 - 7);
                continue;
            }
            uint32_t bits[2][Planes] = {};
#pragma GCC unroll 8
            for (int32_t k = 0; k < 8; ++k) {
                const int32_t threshold = NoiseThreshold(row_.table, n - k) >> row_.noiseShift;
                if (wholeBytes) {
                    Column(x0 - k, x0 - k - 1, threshold, bits, k);
                } else {
                    uint32_t own[2][Planes] = {};
                    Column(x0 - k, x0 - k - 1, threshold, own, k);
                    Write(own, (x0 - k) / 8);
                }
            }
            Write(bits, x0 / 8);
        }
    }

private:
    void StartCarries(int32_t cell)
    {
        for (int i = 0; i < 2; ++i) {
            carry_[i] = row_.inks[i].errors[cell];
            row_.inks[i].errors[cell] = 0;
        }
    }

    void ClearGroup(int32_t from)
    {
        for (Ink& ink : row_.inks) {
            for (int32_t i = 0; i < 8; ++i)
                ink.errors[from + i] = 0;
        }
        carry_[0] = carry_[1] = 0;
    }

    // The joint decision for one column: while the two errors together stay below one
    // level step at most one ink gets a dot, the one with the larger error (magenta on equal
    // errors); otherwise each ink meets the threshold on its own. Then each ink's error goes
    // half down, half on.
    [[gnu::always_inline]] void Column(int32_t x, int32_t next, int32_t threshold, uint32_t (*bits)[Planes], int32_t shift)
    {
        const bool odd = (x & 1) != 0;
        const bool useA = row_.leftToRight ? odd : !odd;
        uint8_t v[2];
        const uint8_t* entry[2];
        int16_t error[2];
        for (int i = 0; i < 2; ++i) {
            v[i] = row_.inks[i].input[x];
            entry[i] = row_.record + 4 * v[i];
            const int32_t remainder = useA ? entry[i][1] : entry[i][3];
            error[i] = v[i] == 0 ? int16_t{0} : Wrap16(remainder + carry_[i]);
        }
        const bool cyanLarger = error[0] > error[1];
        const int32_t step = cyanLarger ? entry[0][2] : entry[1][2];
        const int32_t sum = error[0] + error[1];
        const bool joint = sum < step;
        const bool jointDot = joint && sum >= threshold;
        const bool dot[2] = {joint ? jointDot && cyanLarger : error[0] >= threshold,
                             joint ? jointDot && !cyanLarger : error[1] >= threshold};
        for (int i = 0; i < 2; ++i) {
            Ink& ink = row_.inks[i];
            const int32_t level = entry[i][0] + (dot[i] ? 1 : 0);
            if (dot[i])
                error[i] = Wrap16(error[i] - entry[i][2]);
            if (level <= 7) {
                for (int b = 0; b < Planes; ++b)
                    bits[i][b] |= static_cast<uint32_t>((level >> b) & 1) << shift;
            }
            const int16_t e = v[i] == 0 ? Wrap16(carry_[i]) : error[i];
            const int16_t down = Half(e);
            const int16_t ahead = ink.errors[next];
            ink.errors[x] = down;
            carry_[i] = e - down + ahead;
        }
    }

    void Write(const uint32_t (*bits)[Planes], int32_t offset)
    {
        for (int i = 0; i < 2; ++i) {
            for (int b = 0; b < Planes; ++b)
                row_.inks[i].rows[b][offset] |= static_cast<uint8_t>(bits[i][b]);
        }
    }

    PairRow& row_;
    int32_t carry_[2] = {};
};

template <int Planes>
void Scan(PairRow& row)
{
    PairScan<Planes> scan(row);
    if (row.leftToRight)
        scan.LeftToRight();
    else
        scan.RightToLeft();
}

void Run(PairRow row)
{
    if (row.count <= 0)
        return;
    if (row.planes == 1)
        Scan<1>(row);
    else if (row.planes == 2)
        Scan<2>(row);
    else
        Scan<3>(row);
}

} // namespace

void HTRowDiffusePair(ILPlaneState* planes, uint16_t, const uint16_t* inkIndex)
{
    Run(RowOf(planes[inkIndex[kSlotC]], planes[inkIndex[kSlotM]], 1, 0));
}

void HTRowDiffusePairMulti(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    const ILPlaneState& cyan = planes[index];
    Run(RowOf(cyan, planes[cyan.partner], 2, 1));
}

void HTRowDiffusePairMulti8(ILPlaneState* planes, uint16_t, const uint16_t* inkIndex)
{
    Run(RowOf(planes[inkIndex[kSlotC]], planes[inkIndex[kSlotM]], 3, 2));
}
