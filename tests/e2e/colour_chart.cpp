#include "tests/e2e/colour_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace qx::e2e {
namespace {

constexpr int kRows = kChartSteps + 1; // the hue steps, then the grey ramp

// Image pixels: a hue patch is kChartGreys wide and a grey patch kChartHues wide, so both
// rows fill the same width; every patch is kPatchHeight tall. kInset pixels of each patch
// edge are left out of the measure, where diffusion carries over from the neighbour.
constexpr uint32_t kWidth = kChartHues * kChartGreys;
constexpr uint32_t kPatchHeight = 24;
constexpr uint32_t kHeight = kRows * kPatchHeight;
constexpr uint32_t kInset = 2;

// Luminance factor of each solid ink on paper: black, cyan, magenta, yellow.
constexpr std::array<double, 4> kSolidReflectance = {0.03, 0.25, 0.18, 0.75};

double LightnessOfY(double y)
{
    const double f = y > 216.0 / 24389.0 ? std::cbrt(y) : (24389.0 / 27.0 * y + 16.0) / 116.0;
    return 116.0 * f - 16.0;
}

double InputLightness(const std::array<uint8_t, 3>& rgb)
{
    const auto linear = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return LightnessOfY(0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]));
}

// Hue h of kChartHues at full saturation, darkened to value (kChartSteps - step) / kChartSteps.
std::array<uint8_t, 3> HueColour(int hue, int step)
{
    const double h = 6.0 * hue / kChartHues;
    const double value = double(kChartSteps - step) / kChartSteps;
    std::array<double, 3> rgb{};
    const int sector = static_cast<int>(h);
    const double f = h - sector;
    switch (sector) {
    case 0: rgb = {1, f, 0}; break;
    case 1: rgb = {1 - f, 1, 0}; break;
    case 2: rgb = {0, 1, f}; break;
    case 3: rgb = {0, 1 - f, 1}; break;
    case 4: rgb = {f, 0, 1}; break;
    default: rgb = {1, 0, 1 - f}; break;
    }
    std::array<uint8_t, 3> out{};
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<uint8_t>(std::lround(255.0 * value * rgb[c]));
    return out;
}

// Grey step g of kChartGreys, from white to black.
uint8_t GreyValue(int g)
{
    return static_cast<uint8_t>(255 - (255 * g + 8) / 16);
}

struct Patch {
    int row;   // step 0..7, or kChartSteps for the grey ramp
    int index; // hue, or grey step
};

Patch PatchAt(uint32_t x, uint32_t y)
{
    const int row = static_cast<int>(y / kPatchHeight);
    return row < kChartSteps ? Patch{row, static_cast<int>(x / kChartGreys)}
                             : Patch{row, static_cast<int>(x / kChartHues)};
}

PatchInk InkOfSums(const std::array<double, 5>& sum)
{
    PatchInk patch;
    double y = 1.0;
    for (int ink = 0; ink < 4; ++ink) {
        patch.coverage[ink] = sum[ink] / sum[4];
        y *= 1.0 - patch.coverage[ink] * (1.0 - kSolidReflectance[ink]);
    }
    patch.lightness = LightnessOfY(y);
    return patch;
}

std::string Ramp(const PatchInk* patches, int count, int stride)
{
    std::ostringstream out;
    for (int i = 0; i < count; ++i)
        out << ' ' << std::lround(patches[i * stride].lightness);
    return out.str();
}

// Printed lightness strictly falls from patch a to the darker patch b, and by no more than
// the input falls, plus the tolerance.
void ExpectDarkerStep(double printedA, double printedB, double inputA, double inputB, const std::string& where)
{
    EXPECT_LT(printedB, printedA) << where;
    EXPECT_LE(printedA - printedB, inputA - inputB + kChartNeighbourTolerance) << where;
}

} // namespace

qx::print::RgbImage ColourChart()
{
    qx::print::RgbImage image{kWidth, kHeight, std::vector<uint8_t>(size_t{kWidth} * kHeight * 3)};
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            const Patch p = PatchAt(x, y);
            std::array<uint8_t, 3> rgb{};
            if (p.row < kChartSteps) {
                rgb = HueColour(p.index, p.row);
            } else {
                rgb.fill(GreyValue(p.index));
            }
            std::copy(rgb.begin(), rgb.end(), image.rgb.begin() + (size_t{y} * image.width + x) * 3);
        }
    }
    return image;
}

ChartInk MeasureChart(const qx::test::InkLevels& page, const ChartPlace& place)
{
    // Per patch (row by row of kChartHues patches): K C M Y, dots.
    constexpr size_t kSums = 5;
    std::vector<double> sums(size_t{kRows} * kChartHues * kSums, 0.0);
    // A row's levels of each ink are read at once, and its dots walked through pointers and
    // plain arrays: the sanitizers' build keeps every call a call. A dot's coverage is its
    // level over the full level, none past the page's width.
    const uint32_t width = page.Width();
    std::vector<unsigned> levels(size_t{4} * width);
    std::vector<uint32_t> imageColumns(place.width);
    uint32_t* imageColumn = imageColumns.data();
    for (uint32_t x = 0; x < place.width; ++x)
        imageColumn[x] = static_cast<uint32_t>(uint64_t{x} * kWidth / place.width);
    for (uint32_t y = 0; y < place.height; ++y) {
        const auto iy = static_cast<uint32_t>(uint64_t{y} * kHeight / place.height);
        // Only the interior of a patch, kInset pixels in from each of its edges, is measured.
        const uint32_t py = iy % kPatchHeight;
        if (py < kInset || py + kInset >= kPatchHeight)
            continue;
        const uint32_t row = iy / kPatchHeight;
        const uint32_t patchWidth = row < kChartSteps ? kChartGreys : kChartHues;
        double* rowSums = sums.data() + size_t{row} * kChartHues * kSums;
        const unsigned* level[4];
        double full[4];
        for (size_t ink = 0; ink < 4; ++ink) {
            level[ink] = levels.data() + ink * width;
            full[ink] = page.LevelRow(static_cast<int>(ink), place.top + y, levels.data() + ink * width, width);
        }
        for (uint32_t x = 0; x < place.width; ++x) {
            const uint32_t ix = imageColumn[x];
            const uint32_t px = ix % patchWidth;
            if (px < kInset || px + kInset >= patchWidth)
                continue;
            double* sum = rowSums + ix / patchWidth * kSums;
            const uint32_t at = place.left + x;
            for (size_t ink = 0; ink < 4; ++ink)
                sum[ink] += at < width ? double(level[ink][at]) / full[ink] : 0.0;
            sum[4] += 1;
        }
    }
    const auto patch = [&](size_t row, size_t index) {
        std::array<double, kSums> sum{};
        std::copy_n(sums.data() + (row * kChartHues + index) * kSums, kSums, sum.begin());
        return InkOfSums(sum);
    };
    ChartInk chart;
    for (int step = 0; step < kChartSteps; ++step)
        for (int hue = 0; hue < kChartHues; ++hue)
            chart.hue[step][hue] = patch(size_t(step), size_t(hue));
    for (int g = 0; g < kChartGreys; ++g)
        chart.grey[g] = patch(kChartSteps, size_t(g));
    return chart;
}

double HueInputLightness(int hue, int step)
{
    return InputLightness(HueColour(hue, step));
}

double GreyInputLightness(int grey)
{
    const uint8_t v = GreyValue(grey);
    return InputLightness({v, v, v});
}

void ExpectLightnessFollowsInput(const ChartInk& chart, const std::string& where)
{
    for (int hue = 0; hue < kChartHues; ++hue) {
        const std::string ramp = where + ", hue " + std::to_string(hue) + ":" +
                                 Ramp(&chart.hue[0][hue], kChartSteps, kChartHues);
        for (int step = 0; step + 1 < kChartSteps; ++step)
            ExpectDarkerStep(chart.hue[step][hue].lightness, chart.hue[step + 1][hue].lightness,
                             HueInputLightness(hue, step), HueInputLightness(hue, step + 1),
                             ramp + " at step " + std::to_string(step + 1));
    }
    // The last grey step ends on solid black, the darkest the printer has: it takes up the
    // room the darkest greys lose, and it is only held to being darker.
    const std::string greys = where + ", grey:" + Ramp(chart.grey.data(), kChartGreys, 1);
    for (int g = 0; g + 2 < kChartGreys; ++g)
        ExpectDarkerStep(chart.grey[g].lightness, chart.grey[g + 1].lightness, GreyInputLightness(g),
                         GreyInputLightness(g + 1), greys + " at step " + std::to_string(g + 1));
    EXPECT_LT(chart.grey[kChartGreys - 1].lightness, chart.grey[kChartGreys - 2].lightness) << greys;
}

} // namespace qx::e2e
