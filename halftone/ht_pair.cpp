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

PairRow PairRowOf(const ILPlaneState& cyan, const ILPlaneState& magenta, int planes, int noiseShift)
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
// registers (unwrapped: their low 16 bits are the carry), each group's bits are gathered
// before one write per bit row, and every decision is a select, not a branch (dots fall at
// random, so a branch on them would be mispredicted half the time).
template <int Planes>
class PairScan {
public:
    explicit PairScan(PairRow& row) : row_(row) {}

    void LeftToRight()
    {
        Carries carries = StartCarries(0);
        int32_t n = row_.randomByte;
        for (int32_t x0 = 0; x0 < row_.count; x0 += 8, n += 8) {
            if (n > 248)
                n = 0;
            if (row_.count - x0 > 16 && BlankGroup(row_, x0)) {
                carries = ClearGroup(x0);
                continue;
            }
            GroupBits bits{};
#pragma GCC unroll 8
            for (int32_t k = 0; k < 8; ++k) {
                const int32_t threshold = NoiseThreshold(row_.table, n + k) >> row_.noiseShift;
                Column(x0 + k, x0 + k + 1, threshold, carries, bits, 7 - k);
            }
            Write(bits, x0 / 8);
        }
    }

    void RightToLeft()
    {
        Carries carries = StartCarries(row_.count - 1);
        int32_t n = (row_.randomByte + row_.count - 1) & 255;
        const bool wholeBytes = (row_.count & 7) == 0;
        for (int32_t x0 = row_.count - 1; x0 >= 0; x0 -= 8, n -= 8) {
            if (n < 7)
                n = 255;
            if (x0 + 1 > 16 && BlankGroup(row_, x0 - 15)) {
                carries = ClearGroup(x0 - 7);
                continue;
            }
            GroupBits bits{};
#pragma GCC unroll 8
            for (int32_t k = 0; k < 8; ++k) {
                const int32_t threshold = NoiseThreshold(row_.table, n - k) >> row_.noiseShift;
                if (wholeBytes) {
                    Column(x0 - k, x0 - k - 1, threshold, carries, bits, k);
                } else {
                    GroupBits own{};
                    Column(x0 - k, x0 - k - 1, threshold, carries, own, k);
                    Write(own, (x0 - k) / 8);
                }
            }
            Write(bits, x0 / 8);
        }
    }

private:
    struct Carries {
        int32_t cyan;
        int32_t magenta;
    };
    struct GroupBits {
        uint32_t cyan[Planes];
        uint32_t magenta[Planes];
    };
    // One ink's pixel before the joint decision.
    struct Pixel {
        int32_t base;
        int32_t step;
        int32_t stepTaken; // the step a dot takes off: none where the input has no ink
        int32_t kept;      // the carry with the remainder; a pixel without ink keeps the carry
        int32_t error;     // what the decision sees: zero where the input has no ink
    };

    Carries StartCarries(int32_t cell)
    {
        Carries carries{row_.inks[0].errors[cell], row_.inks[1].errors[cell]};
        row_.inks[0].errors[cell] = 0;
        row_.inks[1].errors[cell] = 0;
        return carries;
    }

    Carries ClearGroup(int32_t from)
    {
        for (Ink& ink : row_.inks) {
            for (int32_t i = 0; i < 8; ++i)
                ink.errors[from + i] = 0;
        }
        return {0, 0};
    }

    [[gnu::always_inline]] Pixel Load(const Ink& ink, int32_t x, bool useA, int32_t carry) const
    {
        const uint8_t value = ink.input[x];
        const uint8_t* entry = row_.record + 4 * value;
        const int32_t remainder = useA ? entry[1] : entry[3];
        const int32_t present = -static_cast<int32_t>(value != 0);
        const int32_t kept = Wrap16((remainder & present) + carry);
        return {entry[0], entry[2], entry[2] & present, kept, kept & present};
    }

    // After the decision: the level's bits, then the error goes half down, half on.
    [[gnu::always_inline]] static void Finish(Ink& ink, const Pixel& p, int32_t dot, int32_t x, int32_t next,
                                              int32_t& carry, uint32_t* bits, int32_t shift)
    {
        const int32_t level = p.base + dot;
        const uint32_t printable = level <= 7 ? ~0u : 0u;
        for (int b = 0; b < Planes; ++b)
            bits[b] |= ((static_cast<uint32_t>(level >> b) & 1u) & printable) << shift;
        const int32_t e = Wrap16(p.kept - (p.stepTaken & -dot));
        const int32_t down = e >> 1;
        const int32_t ahead = ink.errors[next];
        ink.errors[x] = static_cast<int16_t>(down);
        carry = e - down + ahead;
    }

    // The joint decision for one column: while the two errors together stay below one
    // level step at most one ink gets a dot, the one with the larger error (magenta on equal
    // errors); otherwise each ink meets the threshold on its own.
    [[gnu::always_inline]] void Column(int32_t x, int32_t next, int32_t threshold, Carries& carries, GroupBits& bits,
                                       int32_t shift)
    {
        const bool odd = (x & 1) != 0;
        const bool useA = row_.leftToRight ? odd : !odd;
        const Pixel c = Load(row_.inks[0], x, useA, carries.cyan);
        const Pixel m = Load(row_.inks[1], x, useA, carries.magenta);
        const int32_t cyanLarger = c.error > m.error;
        const int32_t step = m.step + ((c.step - m.step) & -cyanLarger);
        const int32_t sum = c.error + m.error;
        const int32_t joint = sum < step;
        const int32_t jointDot = joint & static_cast<int32_t>(sum >= threshold);
        const int32_t own = joint ^ 1;
        const int32_t cyanDot = (jointDot & cyanLarger) | (own & static_cast<int32_t>(c.error >= threshold));
        const int32_t magentaDot = (jointDot & (cyanLarger ^ 1)) | (own & static_cast<int32_t>(m.error >= threshold));
        Finish(row_.inks[0], c, cyanDot, x, next, carries.cyan, bits.cyan, shift);
        Finish(row_.inks[1], m, magentaDot, x, next, carries.magenta, bits.magenta, shift);
    }

    void Write(const GroupBits& bits, int32_t offset)
    {
        for (int b = 0; b < Planes; ++b) {
            row_.inks[0].rows[b][offset] |= static_cast<uint8_t>(bits.cyan[b]);
            row_.inks[1].rows[b][offset] |= static_cast<uint8_t>(bits.magenta[b]);
        }
    }

    PairRow& row_;
};

template <int Planes>
void ScanPair(PairRow& row)
{
    PairScan<Planes> scan(row);
    if (row.leftToRight)
        scan.LeftToRight();
    else
        scan.RightToLeft();
}

void DiffusePairRow(PairRow row)
{
    if (row.count <= 0)
        return;
    if (row.planes == 1)
        ScanPair<1>(row);
    else if (row.planes == 2)
        ScanPair<2>(row);
    else
        ScanPair<3>(row);
}

} // namespace

void HTRowDiffusePair(ILPlaneState* planes, uint16_t, const uint16_t* inkIndex)
{
    DiffusePairRow(PairRowOf(planes[inkIndex[kSlotC]], planes[inkIndex[kSlotM]], 1, 0));
}

void HTRowDiffusePairMulti(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    const ILPlaneState& cyan = planes[index];
    DiffusePairRow(PairRowOf(cyan, planes[cyan.partner], 2, 1));
}

void HTRowDiffusePairMulti8(ILPlaneState* planes, uint16_t, const uint16_t* inkIndex)
{
    DiffusePairRow(PairRowOf(planes[inkIndex[kSlotC]], planes[inkIndex[kSlotM]], 3, 2));
}
