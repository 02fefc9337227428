#include "tools/htgen/tone_curves.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "tools/htgen/curve_rules.h"

namespace qx::htgen {
namespace {

// A smooth monotone curve from 0 to 255 through the values at 64, 128 and 192.
std::vector<Anchor> ThroughQuarters(double at64, double at128, double at192)
{
    return {{0, 0}, {64, at64}, {128, at128}, {192, at192}, {255, 255}};
}

Table ByteCurve(uint16_t id, const std::vector<Anchor>& anchors)
{
    Table table{id, {}};
    for (int i = 0; i < 256; ++i)
        table.bytes.push_back(ToByte(MonotoneCubic(anchors, i)));
    return table;
}

AdjustCurve SmoothAdjustCurve(double at64, double at128, double at192)
{
    const std::vector<Anchor> anchors = ThroughQuarters(at64, at128, at192);
    AdjustCurve curve{};
    for (int i = 0; i < 256; ++i)
        curve[i] = ToByte(MonotoneCubic(anchors, i));
    return curve;
}

uint32_t Truncated(double value)
{
    return static_cast<uint32_t>(std::clamp(std::floor(value), 0.0, 255.0));
}

// Saturation curves of codes 11 to 14: slope k up to the knee at 191, then a straight line
// on to 255.5 at entry 255 (k = 0.5 gives 95.5 + 2.5 (i - 191)).
AdjustCurve ReducingSaturation(double k)
{
    const double steep = (255.5 - 191.0 * k) / 64.0;
    AdjustCurve curve{};
    for (int i = 0; i < 256; ++i)
        curve[i] = Truncated(std::max(k * i, 191.0 * k + steep * (i - 191)));
    return curve;
}

// Saturation curves of codes 1 to 4, the mirror image: a steep line from the origin to a
// knee near 64, then slope u up to 255 (u = 0.5 gives 2.5 i, then 127.5 + 0.5 i).
AdjustCurve RaisingSaturation(double u)
{
    const double steep = (255.5 - 191.0 * u) / 64.0;
    AdjustCurve curve{};
    for (int i = 0; i < 256; ++i)
        curve[i] = Truncated(std::min(steep * i, 255.0 - u * (255 - i)));
    return curve;
}

AdjustCurve Identity()
{
    AdjustCurve curve{};
    for (uint32_t i = 0; i < 256; ++i)
        curve[i] = i;
    return curve;
}

} // namespace

Tables ToneCurves()
{
    return {
        ByteCurve(600, ThroughQuarters(44, 100, 172)), // codes 12-14: darker mid-tones
        ByteCurve(601, ThroughQuarters(56, 118, 184)), // code 11
        ByteCurve(602, ThroughQuarters(64, 128, 192)), // identity, never applied
        ByteCurve(603, ThroughQuarters(73, 136, 196)), // code 1: lighter mid-tones
        ByteCurve(604, ThroughQuarters(86, 148, 203)), // codes 2-4
    };
}

// K curve n maps darkness x to 255 (x / 255)^(0.7 + 0.05 n): from heavy black (650) to light.
Tables BlackCurves()
{
    Tables tables;
    for (int n = 0; n < 16; ++n) {
        const double gamma = 0.7 + 0.05 * n;
        Table table{static_cast<uint16_t>(650 + n), {}};
        for (int x = 0; x < 256; ++x)
            table.bytes.push_back(ToByte(255.0 * std::pow(x / 255.0, gamma)));
        tables.push_back(table);
    }
    return tables;
}

std::vector<AdjustCurve> ColorAdjustCurves()
{
    return {
        Identity(),
        ReducingSaturation(0.5),
        ReducingSaturation(0.625),
        ReducingSaturation(0.75),
        ReducingSaturation(0.875),
        RaisingSaturation(0.875),
        RaisingSaturation(0.75),
        RaisingSaturation(0.625),
        RaisingSaturation(0.5),
        SmoothAdjustCurve(40, 96, 168),  // tone 14
        SmoothAdjustCurve(46, 104, 174), // tone 13
        SmoothAdjustCurve(52, 112, 180), // tone 12
        SmoothAdjustCurve(58, 120, 186), // tone 11
        SmoothAdjustCurve(71, 134, 195), // tone 1
        SmoothAdjustCurve(79, 141, 199), // tone 2
        SmoothAdjustCurve(87, 147, 202), // tone 3
        SmoothAdjustCurve(95, 154, 206), // tone 4
    };
}

// A warm brown ramp from black to white, straight between its telling rows.
TintRamp WarmTintRamp()
{
    struct Row {
        double grey;
        double red, green, blue;
    };
    constexpr Row kRows[] = {
        {0, 0, 0, 0},          {50, 94, 57, 22},       {100, 162, 121, 81}, {128, 191, 144, 111},
        {200, 228, 205, 187}, {254, 255, 255, 255}, {255, 255, 255, 255},
    };
    std::vector<Anchor> channels[3];
    for (const Row& row : kRows) {
        channels[0].push_back({row.grey, row.red});
        channels[1].push_back({row.grey, row.green});
        channels[2].push_back({row.grey, row.blue});
    }
    TintRamp ramp{};
    for (int g = 0; g < 256; ++g) {
        for (int c = 0; c < 3; ++c)
            ramp[g][c] = ToByte(PiecewiseLinear(channels[c], g));
    }
    return ramp;
}

} // namespace qx::htgen
