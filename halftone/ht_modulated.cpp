// Threshold-modulated diffusion (method 9): four error weights per residual, a serpentine
// scan, and thresholds that a 128 x 128 mask switches between a plain and a lower value.
// Pairs and triples diffuse two inks jointly so that their dots avoid each other.
#include "halftone/ht_common.h"
#include "halftone/ht_routines.h"

#include <cstdlib>
#include <initializer_list>

namespace {

// The scale of residuals: bytes (short records) or 0..1023 (long records of the triples).
struct Scale {
    int32_t full;      // the residual that always prints: 255 or 1023
    int32_t shift;     // residual to table row: 0 or 2
    int32_t growthTop; // thresholds grow below this joint residual: 81 or 321
};

constexpr Scale kShort{255, 0, 81};
constexpr Scale kLong{1023, 2, 321};

// A share of the error, rounded toward zero.
int16_t Share(int16_t error, uint8_t weight)
{
    const int32_t magnitude = (std::abs(int32_t{error}) * weight) >> 8;
    return static_cast<int16_t>(error < 0 ? -magnitude : magnitude);
}

struct Tables {
    const uint8_t* record;
    bool wide;
    const uint8_t* weights;
    const uint8_t* thresholds;
    const uint8_t* mask;
    Scale scale;

    RecordEntry Entry(uint8_t v) const { return wide ? LongEntry(record, v) : ShortEntry(record, v); }
    const uint8_t* WeightRow(int32_t residual) const { return weights + 4 * (residual >> scale.shift); }
    int32_t Plain(int32_t residual) const { return thresholds[2 * (residual >> scale.shift)] << scale.shift; }
    int32_t Masked(int32_t residual) const { return thresholds[2 * (residual >> scale.shift) + 1] << scale.shift; }
};

// One plane's run in scan order.
struct Lane {
    const uint8_t* input;
    int16_t* errors;
    uint8_t* rows[3];
    int planes;
    int16_t carry;
    int32_t maskRow;
    int32_t maskColumn; // offset + first dot (+1 right to left)
    uint8_t gathered[3];
};

struct Scan {
    int32_t count;
    bool leftToRight;

    int32_t Position(int32_t i) const { return leftToRight ? i : count - 1 - i; }
    int32_t Ahead(int32_t p) const { return leftToRight ? p + 1 : p - 1; }
    int32_t Behind(int32_t p) const { return leftToRight ? p - 1 : p + 1; }
};

// A plane's lane; the mask phases come from `phases`, and the second output row is taken
// on the second pass of the calling plane, whose routine writes all its partners.
Lane LaneOf(const ILPlaneState& p, int planes, const Scan& scan, const ILPlaneState& phases, bool secondPass)
{
    Lane lane{p.input, p.errorRow, {p.bitRows[0], p.bitRows[1], p.bitRows[2]}, planes, 0,
              phases.phaseRow, phases.phaseColumn + p.firstDot + (scan.leftToRight ? 0 : 1), {0, 0, 0}};
    if (planes == 1 && secondPass)
        lane.rows[0] = p.bitRows[1];
    return lane;
}

bool MaskOn(const Tables& t, const Lane& lane, int32_t p)
{
    return t.mask[lane.maskRow * 128 + ((lane.maskColumn + p) & 127)] != 0;
}

// Start of row: the carry is the first cell in scan order; it and the cell behind it clear.
void Start(Lane& lane, const Scan& scan)
{
    const int32_t first = scan.Position(0);
    lane.carry = lane.errors[first];
    lane.errors[first] = 0;
    lane.errors[scan.Behind(first)] = 0;
}

void Diffuse(Lane& lane, const Scan& scan, int32_t p, int16_t error, const uint8_t* w)
{
    const int32_t ahead = scan.Ahead(p);
    lane.carry = Wrap16(lane.errors[ahead] + Share(error, w[0]));
    lane.errors[ahead] = Share(error, w[1]);
    lane.errors[p] = Wrap16(lane.errors[p] + Share(error, w[2]));
    lane.errors[scan.Behind(p)] = Wrap16(lane.errors[scan.Behind(p)] + Share(error, w[3]));
}

// Gathers the level's bits; every 8 dots they go into the byte of the group.
void Emit(Lane& lane, const Scan& scan, int32_t i, int32_t level)
{
    const int32_t p = scan.Position(i);
    const auto bit = static_cast<uint8_t>(0x80 >> (p & 7));
    for (int b = 0; b < lane.planes; ++b) {
        if (level & (1 << b))
            lane.gathered[b] |= bit;
    }
    if ((i & 7) != 7)
        return;
    for (int b = 0; b < lane.planes; ++b) {
        lane.rows[b][p >> 3] |= lane.gathered[b];
        lane.gathered[b] = 0;
    }
}

// One plane alone at position p.
void OneDot(const Tables& t, Lane& lane, const Scan& scan, int32_t i)
{
    const int32_t p = scan.Position(i);
    const uint8_t v = lane.input[p];
    int16_t error = lane.carry;
    int32_t level = 0;
    int32_t row = 0;
    if (v != 0) {
        const RecordEntry e = t.Entry(v);
        const int32_t r = e.remainderA;
        const int16_t x = Wrap16(lane.carry + r);
        const bool raised = r == t.scale.full ||
                            (r != 0 && (x > t.Plain(r) || (x > t.Masked(r) && MaskOn(t, lane, p))));
        level = e.base + (raised ? 1 : 0);
        error = raised ? Wrap16(x - t.scale.full) : x;
        row = r;
    }
    Emit(lane, scan, i, level);
    Diffuse(lane, scan, p, error, t.WeightRow(row));
}

void RunOne(const Tables& t, Lane lane, const Scan& scan)
{
    Start(lane, scan);
    for (int32_t i = 0; i < scan.count; ++i)
        OneDot(t, lane, scan, i);
}

// Two planes at position p: a forced dot when the residuals together reach a full dot, an
// extra dot when their errors pass the threshold; the dot goes to the larger error.
void JointDot(const Tables& t, Lane& a, Lane& b, const Scan& scan, int32_t i, bool baseCounts)
{
    const int32_t p = scan.Position(i);
    const uint8_t va = a.input[p];
    const uint8_t vb = b.input[p];
    int16_t errorA = a.carry;
    int16_t errorB = b.carry;
    int32_t levelA = 0;
    int32_t levelB = 0;
    int32_t j = 0;
    if (va != 0 || vb != 0) {
        const RecordEntry ea = t.Entry(va);
        const RecordEntry eb = t.Entry(vb);
        const int32_t ra = ea.remainderA;
        const int32_t rb = eb.remainderA;
        j = ra + rb;
        int32_t sa = ra != 0 ? Wrap16(a.carry + ra) : 0;
        int32_t sb = rb != 0 ? Wrap16(b.carry + rb) : 0;
        bool dotA = false;
        bool dotB = false;
        const bool forced = j >= t.scale.full;
        if (forced) {
            (sa < sb ? dotB : dotA) = true;
            (sa < sb ? sb : sa) -= t.scale.full;
            j -= t.scale.full;
        }
        int32_t plain = t.Plain(j);
        int32_t masked = t.Masked(j);
        if ((forced || (baseCounts && (ea.base != 0 || eb.base != 0))) && j < t.scale.growthTop) {
            plain += t.scale.growthTop - 1 - j;
            masked += t.scale.growthTop - 1 - j;
        }
        if (plain < sa + sb || (masked < sa + sb && MaskOn(t, a, p)))
            (sa < sb ? dotB : dotA) = true;
        levelA = ea.base + (dotA ? 1 : 0);
        levelB = eb.base + (dotB ? 1 : 0);
        errorA = Wrap16(a.carry + ra - (dotA ? t.scale.full : 0));
        errorB = Wrap16(b.carry + rb - (dotB ? t.scale.full : 0));
    }
    Emit(a, scan, i, levelA);
    Emit(b, scan, i, levelB);
    const uint8_t* w = t.WeightRow(j);
    Diffuse(a, scan, p, errorA, w);
    Diffuse(b, scan, p, errorB, w);
}

Tables TablesOf(const ILPlaneState& p, bool wide)
{
    return {p.record, wide, p.weights, p.thresholds, p.mask, wide ? kLong : kShort};
}

Scan ScanOf(const ILPlaneState& p)
{
    return {p.dotCount, p.direction == 1};
}

void One(const ILPlaneState& p, int planes)
{
    const Scan scan = ScanOf(p);
    if (scan.count <= 0)
        return;
    RunOne(TablesOf(p, false), LaneOf(p, planes, scan, p, p.secondPass), scan);
}

void Pair(const ILPlaneState& a, const ILPlaneState& b, int planes)
{
    const Scan scan = ScanOf(a);
    if (scan.count <= 0)
        return;
    const Tables t = TablesOf(a, false);
    Lane la = LaneOf(a, planes, scan, a, a.secondPass);
    Lane lb = LaneOf(b, planes, scan, a, a.secondPass);
    Start(la, scan);
    Start(lb, scan);
    for (int32_t i = 0; i < scan.count; ++i)
        JointDot(t, la, lb, scan, i, true);
}

// Cyan and magenta jointly and yellow alone, on the long scale.
void Triple(ILPlaneState* planes, const uint16_t* inkIndex, int bitPlanes)
{
    const ILPlaneState& c = planes[inkIndex[kSlotC]];
    const ILPlaneState& m = planes[inkIndex[kSlotM]];
    const ILPlaneState& y = planes[inkIndex[kSlotY]];
    const Scan scan = ScanOf(c);
    if (scan.count <= 0)
        return;
    const Tables t = TablesOf(c, true);
    Lane lc = LaneOf(c, bitPlanes, scan, c, c.secondPass);
    Lane lm = LaneOf(m, bitPlanes, scan, c, c.secondPass);
    Lane ly = LaneOf(y, bitPlanes, scan, y, c.secondPass);
    for (Lane* lane : {&lc, &lm, &ly})
        Start(*lane, scan);
    for (int32_t i = 0; i < scan.count; ++i) {
        OneDot(t, ly, scan, i);
        JointDot(t, lc, lm, scan, i, false);
    }
}

} // namespace

void HTRowModulated(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    One(planes[index], 1);
}

void HTRowModulatedMulti(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    One(planes[index], 2);
}

void HTRowModulatedMulti8(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    One(planes[index], 3);
}

void HTRowModulatedPair(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    Pair(planes[index], planes[planes[index].partner], 1);
}

void HTRowModulatedPairMulti(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    Pair(planes[index], planes[planes[index].partner], 2);
}

void HTRowModulatedPairMulti8(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    Pair(planes[index], planes[planes[index].partner], 3);
}

void HTRowModulatedTriple(ILPlaneState* planes, uint16_t, const uint16_t* inkIndex)
{
    Triple(planes, inkIndex, 1);
}

void HTRowModulatedTripleMulti(ILPlaneState* planes, uint16_t, const uint16_t* inkIndex)
{
    Triple(planes, inkIndex, 2);
}
