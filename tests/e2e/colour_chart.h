#pragma once
// A colour chart for printing and reading back: 24 hues at full saturation darkened in 8
// steps, and a 17-step grey ramp from white to black, each patch measured on the decoded
// page as the mean coverage of each ink and the lightness that gives.
//
// Printed lightness model: each ink covers its share of the patch, the mean level of its
// plane over the top level (a two-bit plane prints 0 to 3 drops). Inks land independently
// of each other, so the patch reflects the product over inks of (1 - coverage (1 - R)),
// with R the luminance factor of the solid ink on paper; L* follows from that as from Y.
#include <array>
#include <cstdint>
#include <string>

#include "tests/support/ink_levels.h"
#include "tools/qxprint/document/images/rgb_image.h"

namespace qx::e2e {

inline constexpr int kChartHues = 24;
inline constexpr int kChartSteps = 8;
inline constexpr int kChartGreys = 17;

// Ink coverage of a patch (K C M Y, each 0..1) and its printed L*.
struct PatchInk {
    std::array<double, 4> coverage{};
    double lightness = 0;

    double Total() const { return coverage[0] + coverage[1] + coverage[2] + coverage[3]; }
};

struct ChartInk {
    std::array<std::array<PatchInk, kChartHues>, kChartSteps> hue{}; // [step][hue]
    std::array<PatchInk, kChartGreys> grey{};
};

// The chart's image, its patches a few pixels of each side.
qx::print::RgbImage ColourChart();

// Where the chart's image lies on a page, in colour dots.
struct ChartPlace {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Each patch's ink, measured over its interior where the chart lies on the page.
ChartInk MeasureChart(const qx::test::InkLevels& page, const ChartPlace& place);

// The L* of the chart's input colours, by the sRGB curve.
double HueInputLightness(int hue, int step);
double GreyInputLightness(int grey);

// Neighbouring patches of a ramp may differ by this much more than their inputs do, in
// L*. Neighbouring hues are not compared: how light a hue prints is the inks' own
// lightness (yellow light, blue dark), not a step of the input.
inline constexpr double kChartNeighbourTolerance = 4.0;

// Printed lightness strictly falls along every hue and the grey ramp, each step by no more
// than the input falls plus the tolerance (the last grey step ends on solid black and is only
// held to being darker). Failures carry `where` and the ramp's lightness.
void ExpectLightnessFollowsInput(const ChartInk& chart, const std::string& where);

} // namespace qx::e2e
