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
    int16_t carry;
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
    Ink ink{p.input, p.errorRow, {p.bitRows[0], p.bitRows[1], p.bitRows[2]}, 0};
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

struct Decision {
    int32_t level[2];
    int16_t error[2];
};

// The joint decision for one column.
Decision Decide(const PairRow& row, int32_t x, int32_t threshold)
{
    const bool odd = (x & 1) != 0;
    const bool useA = row.leftToRight ? odd : !odd;
    RecordEntry entry[2];
    Decision d{};
    for (int i = 0; i < 2; ++i) {
        const uint8_t v = row.inks[i].input[x];
        entry[i] = ShortEntry(row.record, v);
        d.level[i] = entry[i].base;
        const int32_t remainder = useA ? entry[i].remainderA : entry[i].remainderB;
        d.error[i] = v == 0 ? int16_t{0} : Wrap16(remainder + row.inks[i].carry);
    }
    const int32_t step = d.error[0] > d.error[1] ? entry[0].step : entry[1].step;
    const int32_t sum = d.error[0] + d.error[1];
    if (sum < step) {
        if (sum >= threshold) {
            const int winner = d.error[0] > d.error[1] ? 0 : 1; // magenta on equal errors
            ++d.level[winner];
            d.error[winner] = Wrap16(d.error[winner] - step);
        }
        return d;
    }
    for (int i = 0; i < 2; ++i) {
        if (d.error[i] >= threshold) {
            ++d.level[i];
            d.error[i] = Wrap16(d.error[i] - entry[i].step);
        }
    }
    return d;
}

// Writes the levels and passes each ink's error half down, half on.
void Finish(PairRow& row, int32_t x, int32_t next, uint8_t bit, const Decision& d)
{
    for (int i = 0; i < 2; ++i) {
        Ink& ink = row.inks[i];
        if (d.level[i] <= 7)
            SetLevelBits(ink.rows, row.planes, x / 8, bit, d.level[i]);
        const int16_t e = ink.input[x] == 0 ? ink.carry : d.error[i];
        const int16_t down = Half(e);
        const int16_t ahead = ink.errors[next];
        ink.errors[x] = down;
        ink.carry = Wrap16(e - down + ahead);
    }
}

bool BlankGroup(const PairRow& row, int32_t from)
{
    return AllZero(row.inks[0].input + from, 16) && AllZero(row.inks[1].input + from, 16);
}

void ClearGroup(PairRow& row, int32_t from)
{
    for (Ink& ink : row.inks) {
        for (int32_t i = 0; i < 8; ++i)
            ink.errors[from + i] = 0;
        ink.carry = 0;
    }
}

void StartCarries(PairRow& row, int32_t cell)
{
    for (Ink& ink : row.inks) {
        ink.carry = ink.errors[cell];
        ink.errors[cell] = 0;
    }
}

void LeftToRight(PairRow& row)
{
    StartCarries(row, 0);
    int32_t n = row.randomByte;
    for (int32_t x0 = 0; x0 < row.count; x0 += 8, n += 8) {
        if (n > 248)
            n = 0;
        if (row.count - x0 > 16 && BlankGroup(row, x0)) {
            ClearGroup(row, x0);
            continue;
        }
        for (int32_t k = 0; k < 8; ++k) {
            const int32_t threshold = NoiseThreshold(row.table, n + k) >> row.noiseShift;
            Finish(row, x0 + k, x0 + k + 1, static_cast<uint8_t>(0x80 >> k), Decide(row, x0 + k, threshold));
        }
    }
}

void RightToLeft(PairRow& row)
{
    StartCarries(row, row.count - 1);
    int32_t n = (row.randomByte + row.count - 1) & 255;
    for (int32_t x0 = row.count - 1; x0 >= 0; x0 -= 8, n -= 8) {
        if (n < 7)
            n = 255;
        if (x0 + 1 > 16 && BlankGroup(row, x0 - 15)) {
            ClearGroup(row, x0 - 7);
            continue;
        }
        for (int32_t k = 0; k < 8; ++k) {
            const int32_t threshold = NoiseThreshold(row.table, n - k) >> row.noiseShift;
            Finish(row, x0 - k, x0 - k - 1, static_cast<uint8_t>(1 << k), Decide(row, x0 - k, threshold));
        }
    }
}

void Run(PairRow row)
{
    if (row.count <= 0)
        return;
    if (row.leftToRight)
        LeftToRight(row);
    else
        RightToLeft(row);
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
