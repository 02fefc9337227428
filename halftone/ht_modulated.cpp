// Threshold-modulated diffusion (method 9): four error weights per residual, a serpentine
// scan, and thresholds that a 128 x 128 mask switches between a plain and a lower value.
// Pairs and triples diffuse two inks jointly so that their dots avoid each other.
#include "halftone/ht_common.h"
#include "halftone/ht_routines.h"

#include <cstdlib>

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

// `Wide`: long records on the long scale; a constant of the routine, so the dot loops carry
// no test of it.
template <bool Wide>
struct Tables {
    static constexpr Scale scale = Wide ? kLong : kShort;

    const uint8_t* record;
    const uint8_t* weights;
    const uint8_t* thresholds;
    const uint8_t* mask;

    RecordEntry Entry(uint8_t v) const { return Wide ? LongEntry(record, v) : ShortEntry(record, v); }
    const uint8_t* WeightRow(int32_t residual) const { return weights + 4 * (residual >> scale.shift); }
    int32_t Plain(int32_t residual) const { return thresholds[2 * (residual >> scale.shift)] << scale.shift; }
    int32_t Masked(int32_t residual) const { return thresholds[2 * (residual >> scale.shift) + 1] << scale.shift; }
};

// One plane's run in scan order, of `Planes` bit rows.
template <int Planes>
struct Lane {
    const uint8_t* input;
    int16_t* errors;
    uint8_t* rows[3];
    int16_t carry;
    int32_t maskRow;
    int32_t maskColumn; // offset + first dot (+1 right to left)
    uint8_t gathered[3];
};

// The direction is a constant of each scan's loop: a serpentine row alternates between two
// instances rather than testing it at every dot.
template <bool LeftToRight>
struct ModulatedScan {
    static constexpr bool leftToRight = LeftToRight;

    int32_t count;

    int32_t Position(int32_t i) const { return LeftToRight ? i : count - 1 - i; }
    int32_t Ahead(int32_t p) const { return LeftToRight ? p + 1 : p - 1; }
    int32_t Behind(int32_t p) const { return LeftToRight ? p - 1 : p + 1; }
};

// A plane's lane; the mask phases come from `phases`, and the second output row is taken
// on the second pass of the calling plane, whose routine writes all its partners.
template <int Planes, class S>
Lane<Planes> LaneOf(const ILPlaneState& p, const ILPlaneState& phases, bool secondPass)
{
    Lane<Planes> lane{p.input, p.errorRow, {p.bitRows[0], p.bitRows[1], p.bitRows[2]}, 0,
                      phases.phaseRow, phases.phaseColumn + p.firstDot + (S::leftToRight ? 0 : 1), {0, 0, 0}};
    if (Planes == 1 && secondPass)
        lane.rows[0] = p.bitRows[1];
    return lane;
}

template <bool Wide, int Planes>
bool MaskOn(const Tables<Wide>& t, const Lane<Planes>& lane, int32_t p)
{
    return t.mask[lane.maskRow * 128 + ((lane.maskColumn + p) & 127)] != 0;
}

// Start of row: the carry is the first cell in scan order; it and the cell behind it clear.
template <int Planes, class S>
void Start(Lane<Planes>& lane, const S& scan)
{
    const int32_t first = scan.Position(0);
    lane.carry = lane.errors[first];
    lane.errors[first] = 0;
    lane.errors[scan.Behind(first)] = 0;
}

// Inlined by force, as Emit: called apart they cost a seventh of a best-quality page.
template <int Planes, class S>
[[gnu::always_inline]] inline void DiffuseModulated(Lane<Planes>& lane, const S& scan, int32_t p, int16_t error, const uint8_t* w)
{
    const int32_t ahead = scan.Ahead(p);
    lane.carry = Wrap16(lane.errors[ahead] + Share(error, w[0]));
    lane.errors[ahead] = Share(error, w[1]);
    lane.errors[p] = Wrap16(lane.errors[p] + Share(error, w[2]));
    lane.errors[scan.Behind(p)] = Wrap16(lane.errors[scan.Behind(p)] + Share(error, w[3]));
}

// Gathers the level's bits; every 8 dots they go into the byte of the group.
template <int Planes, class S>
[[gnu::always_inline]] inline void Emit(Lane<Planes>& lane, const S& scan, int32_t i, int32_t level)
{
    const int32_t p = scan.Position(i);
    const auto bit = static_cast<uint8_t>(0x80 >> (p & 7));
    for (int b = 0; b < Planes; ++b) {
        if (level & (1 << b))
            lane.gathered[b] |= bit;
    }
    if ((i & 7) != 7)
        return;
    for (int b = 0; b < Planes; ++b) {
        lane.rows[b][p >> 3] |= lane.gathered[b];
        lane.gathered[b] = 0;
    }
}

// One plane alone at position p.
template <bool Wide, int Planes, class S>
void OneDot(const Tables<Wide>& t, Lane<Planes>& lane, const S& scan, int32_t i)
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
    DiffuseModulated(lane, scan, p, error, t.WeightRow(row));
}

template <int Planes, class S>
void RunOne(const Tables<false>& t, Lane<Planes> lane, const S& scan)
{
    Start(lane, scan);
    for (int32_t i = 0; i < scan.count; ++i)
        OneDot(t, lane, scan, i);
}

// Two planes at position p: a forced dot when the residuals together reach a full dot, an
// extra dot when their errors pass the threshold; the dot goes to the larger error.
template <bool Wide, int Planes, class S>
void JointDot(const Tables<Wide>& t, Lane<Planes>& a, Lane<Planes>& b, const S& scan, int32_t i, bool baseCounts)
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
    DiffuseModulated(a, scan, p, errorA, w);
    DiffuseModulated(b, scan, p, errorB, w);
}

template <bool Wide>
Tables<Wide> TablesOf(const ILPlaneState& p)
{
    return {p.record, p.weights, p.thresholds, p.mask};
}

template <int Planes, class S>
void RunPair(const ILPlaneState& a, const ILPlaneState& b, const S& scan)
{
    const Tables<false> t = TablesOf<false>(a);
    Lane la = LaneOf<Planes, S>(a, a, a.secondPass);
    Lane lb = LaneOf<Planes, S>(b, a, a.secondPass);
    Start(la, scan);
    Start(lb, scan);
    for (int32_t i = 0; i < scan.count; ++i)
        JointDot(t, la, lb, scan, i, true);
}

// Cyan and magenta jointly and yellow alone, on the long scale.
template <int Planes, class S>
void RunTriple(const ILPlaneState& c, const ILPlaneState& m, const ILPlaneState& y, const S& scan)
{
    const Tables<true> t = TablesOf<true>(c);
    Lane lc = LaneOf<Planes, S>(c, c, c.secondPass);
    Lane lm = LaneOf<Planes, S>(m, c, c.secondPass);
    Lane ly = LaneOf<Planes, S>(y, y, c.secondPass);
    Start(lc, scan);
    Start(lm, scan);
    Start(ly, scan);
    for (int32_t i = 0; i < scan.count; ++i) {
        OneDot(t, ly, scan, i);
        JointDot(t, lc, lm, scan, i, false);
    }
}

// Runs `run` with the scan of the plane, in its direction.
template <class Run>
void InDirection(const ILPlaneState& p, const Run& run)
{
    if (p.dotCount <= 0)
        return;
    if (p.direction == 1)
        run(ModulatedScan<true>{p.dotCount});
    else
        run(ModulatedScan<false>{p.dotCount});
}

template <int Planes>
void One(const ILPlaneState& p)
{
    InDirection(p, [&]<class S>(const S& scan) {
        RunOne(TablesOf<false>(p), LaneOf<Planes, S>(p, p, p.secondPass), scan);
    });
}

template <int Planes>
void Pair(const ILPlaneState& a, const ILPlaneState& b)
{
    InDirection(a, [&]<class S>(const S& scan) { RunPair<Planes>(a, b, scan); });
}

template <int Planes>
void Triple(ILPlaneState* planes, const uint16_t* inkIndex)
{
    const ILPlaneState& c = planes[inkIndex[kSlotC]];
    const ILPlaneState& m = planes[inkIndex[kSlotM]];
    const ILPlaneState& y = planes[inkIndex[kSlotY]];
    InDirection(c, [&]<class S>(const S& scan) { RunTriple<Planes>(c, m, y, scan); });
}

} // namespace

void HTRowModulated(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    One<1>(planes[index]);
}

void HTRowModulatedMulti(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    One<2>(planes[index]);
}

void HTRowModulatedMulti8(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    One<3>(planes[index]);
}

void HTRowModulatedPair(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    Pair<1>(planes[index], planes[planes[index].partner]);
}

void HTRowModulatedPairMulti(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    Pair<2>(planes[index], planes[planes[index].partner]);
}

void HTRowModulatedPairMulti8(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    Pair<3>(planes[index], planes[planes[index].partner]);
}

void HTRowModulatedTriple(ILPlaneState* planes, uint16_t, const uint16_t* inkIndex)
{
    Triple<1>(planes, inkIndex);
}

void HTRowModulatedTripleMulti(ILPlaneState* planes, uint16_t, const uint16_t* inkIndex)
{
    Triple<2>(planes, inkIndex);
}
