#include "tools/htgen/level_tables.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace qx::htgen {
namespace {

// A level table entry: the base level, the threshold that takes the dot one level up,
// and two bytes the library does not read.
void AppendLevel(Bytes& out, int base, int threshold)
{
    out.push_back(static_cast<uint8_t>(base));
    out.push_back(static_cast<uint8_t>(std::min(threshold, 255)));
    out.push_back(255);
    out.push_back(0);
}

// Levels change at the given values; within a band the threshold rises evenly so that
// the band's last value always reaches the next level.
Table LevelTable(uint16_t id, std::initializer_list<int> boundaries, bool threeSteps)
{
    const std::vector<int> b(boundaries);
    Table table{id, {}};
    for (int value = 0; value < 256; ++value) {
        size_t band = 0;
        while (band + 1 < b.size() && value >= b[band + 1])
            ++band;
        const int start = b[band];
        const int width = (band + 1 < b.size() ? b[band + 1] : 256) - start;
        const int threshold = threeSteps ? 3 * (value - start) : (value - start) * 255 / width;
        AppendLevel(table.bytes, static_cast<int>(band), threshold);
    }
    return table;
}

Table SplitTable(uint16_t id, int (*map)(int value))
{
    Table table{id, {}};
    for (int value = 0; value < 256; ++value)
        table.bytes.push_back(static_cast<uint8_t>(map(value)));
    return table;
}

// Map A (even dots) takes the first share of the pixel's ink and map B (odd dots) the
// rest, so a pair of narrow dots covers what the wide pixel asks for: A + B = 2v.
int FirstShare(int value)
{
    return std::min(2 * value, 255);
}
int SecondShare(int value)
{
    return std::max(2 * value - 255, 0);
}
// At 1200 x 600 both dots of a pair use one map: each dot keeps the pixel's value.
int BothShares(int value)
{
    return value;
}

} // namespace

Tables DitherLevelTables()
{
    return {
        LevelTable(800, {0, 86, 171}, true), // four even levels
        LevelTable(801, {0, 160, 240}, false), // four levels, bases change at 160 and 240
        LevelTable(802, {0, 128}, false),    // three levels
    };
}

Tables SplitTables()
{
    return {
        SplitTable(150, SecondShare), SplitTable(151, FirstShare), SplitTable(152, BothShares),
        SplitTable(160, SecondShare), SplitTable(161, FirstShare), SplitTable(162, BothShares),
    };
}

} // namespace qx::htgen
