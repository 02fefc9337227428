#include "tools/htgen/diffusion_records.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "tools/htgen/curve_rules.h"

namespace qx::htgen {
namespace {

// How the exact remainder x of a value becomes the two remainders.
enum class Split {
    Same,    // A = B = x rounded
    Halves,  // A = x rounded up, B = x rounded down
    OddOnly, // A = 2x (at most step - 1), B = 0: only one column parity carries error
};

// A run of values printed from one base level; the remainder grows along the anchors.
struct Band {
    int first; // first value of the band; the band ends where the next begins
    int base;
    int step;
    std::vector<Anchor> remainder; // exact remainder by value
};

struct RecordRule {
    uint16_t id;
    std::vector<Band> bands;
    Split split;
    bool wide; // u16 fields on the 1023 scale
};

// A remainder that grows by one per value from the band's first value.
std::vector<Anchor> Linear(int first, int last)
{
    return {{static_cast<double>(first), 0}, {static_cast<double>(last), static_cast<double>(last - first)}};
}

// Bands at the given boundaries with linear remainders and steps equal to the band width.
std::vector<Band> EvenBands(std::initializer_list<int> boundaries, int topStep)
{
    std::vector<int> b(boundaries);
    std::vector<Band> bands;
    for (size_t i = 0; i < b.size(); ++i) {
        const int next = i + 1 < b.size() ? b[i + 1] : b[i] + topStep;
        bands.push_back({b[i], static_cast<int>(i), next - b[i], Linear(b[i], 256)});
    }
    return bands;
}

// A band whose remainder is scaled to one raised step over the band's width: `top` (255,
// or 1023 in the long form) is one more level, as threshold-modulated diffusion counts it.
Band RaisedStepBand(int first, int width, int base, int top)
{
    return {first, base, top, {{static_cast<double>(first), 0}, {static_cast<double>(first + width), double(top)}}};
}

Band WideBand(int first, int width, int base)
{
    return RaisedStepBand(first, width, base, 1023);
}

std::vector<RecordRule> Rules()
{
    return {
        // Two levels; value 1 adds nothing, 255 adds 254.
        {701, {{0, 0, 255, {{0, 0}, {1, 0}, {255, 254}}}}, Split::Same, false},
        // Two levels, lighter mid-tones.
        {702, {{0, 0, 255, {{0, 0}, {1, 0}, {128, 96}, {255, 254}}}}, Split::Same, false},
        // Four levels, equal steps of 85.
        {703, EvenBands({0, 85, 170}, 85), Split::Same, false},
        // Four levels, unequal steps 160, 80, 16; light values print sparingly.
        {704,
         {{0, 0, 160, {{0, 0}, {128, 72}, {160, 160}}}, {160, 1, 80, Linear(160, 240)}, {240, 2, 16, Linear(240, 256)}},
         Split::Same,
         false},
        // Four levels of equal width on the raised-step scale: the remainder is the value's
        // part of a level in 255ths, so ink / 255 is coverage where each raised dot takes 255
        // off the error; full ink always reaches the top.
        {705,
         {RaisedStepBand(0, 85, 0, 255), RaisedStepBand(85, 85, 1, 255), RaisedStepBand(170, 85, 2, 255)},
         Split::Same,
         false},
        // Three levels, unequal steps 170 and 85.
        {706, {{0, 0, 170, {{0, 0}, {128, 80}, {170, 170}}}, {170, 1, 85, Linear(170, 256)}}, Split::Same, false},
        // As 704, with half units split between the column parities.
        {707,
         {{0, 0, 160, {{0, 0}, {1, 0}, {129, 64}, {160, 160}}},
          {160, 1, 80, Linear(160, 240)},
          {240, 2, 16, Linear(240, 256)}},
         Split::Halves,
         false},
        // Eight levels, equal steps of 36.
        {708, EvenBands({0, 36, 72, 108, 144, 180, 216}, 36), Split::Same, false},
        // Eight levels; the error is carried on one column parity only.
        {709, EvenBands({0, 44, 80, 112, 144, 176, 208}, 31), Split::OddOnly, false},
        // Four levels, steps 128, 64, 64.
        {710, EvenBands({0, 128, 192}, 64), Split::Same, false},
        // Four levels, steps 140, 80, 36.
        {711, EvenBands({0, 140, 220}, 36), Split::Same, false},
        // Four levels, light: steps 192, 48, 16.
        {712, EvenBands({0, 192, 240}, 16), Split::Same, false},
        // Long form, four levels of equal width.
        {713, {WideBand(0, 85, 0), WideBand(85, 85, 1), WideBand(170, 85, 2)}, Split::Same, true},
        // Long form, four levels of widths 160, 80, 15; full ink always reaches the top.
        {714, {WideBand(0, 160, 0), WideBand(160, 80, 1), WideBand(240, 15, 2)}, Split::Same, true},
    };
}

const Band& BandOf(const RecordRule& rule, int value)
{
    const Band* band = &rule.bands.front();
    for (const Band& candidate : rule.bands) {
        if (value >= candidate.first)
            band = &candidate;
    }
    return *band;
}

struct Entry {
    int base;
    int remainderA;
    int step;
    int remainderB;
};

Entry EntryOf(const RecordRule& rule, int value)
{
    const Band& band = BandOf(rule, value);
    const double x = PiecewiseLinear(band.remainder, value);
    const int limit = rule.wide ? 1023 : 255;
    Entry entry{band.base, 0, band.step, 0};
    switch (rule.split) {
    case Split::Same:
        entry.remainderA = entry.remainderB = static_cast<int>(std::floor(x + 0.5));
        break;
    case Split::Halves:
        entry.remainderA = static_cast<int>(std::ceil(x));
        entry.remainderB = static_cast<int>(std::floor(x));
        break;
    case Split::OddOnly:
        entry.remainderA = std::min(static_cast<int>(std::floor(2 * x + 0.5)), band.step - 1);
        break;
    }
    entry.remainderA = std::min(entry.remainderA, limit);
    entry.remainderB = std::min(entry.remainderB, limit);
    return entry;
}

Table Record(const RecordRule& rule)
{
    Table table{rule.id, {}};
    for (int value = 0; value < 256; ++value) {
        const Entry e = EntryOf(rule, value);
        for (const int field : {e.base, e.remainderA, e.step, e.remainderB}) {
            if (rule.wide)
                AppendLittleEndian(table.bytes, static_cast<uint16_t>(field));
            else
                table.bytes.push_back(static_cast<uint8_t>(field));
        }
    }
    AppendTrailer(table.bytes, rule.id);
    return table;
}

} // namespace

Tables DiffusionRecords()
{
    Tables tables;
    for (const RecordRule& rule : Rules())
        tables.push_back(Record(rule));
    return tables;
}

} // namespace qx::htgen
