// A colour chart through the print host, decoded as the printer reads it: printed lightness
// falls as the input darkens along every hue and along the grey ramp, and neighbouring
// patches of a ramp differ by no more than their inputs do, plus a small tolerance.
//
// Printed lightness model: each ink covers its share of the patch, the mean level of its
// plane over the top level (a two-bit plane prints 0 to 3 drops). Inks land independently
// of each other, so the patch reflects the product over inks of (1 - coverage (1 - R)),
// with R the luminance factor of the solid ink on paper; L* follows from that as from Y.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_job.h"
#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"
#include "tools/qxprint/page_printer.h"
#include "tools/qxprint/rgb_image.h"

namespace {

using qx::print::RgbImage;

constexpr int kHues = 24;
constexpr int kSteps = 8;
constexpr int kGreys = 17;
constexpr int kRows = kSteps + 1; // the hue steps, then the grey ramp

// Image pixels: a hue patch is kGreys wide and a grey patch kHues wide, so both rows fill
// the same width; every patch is kPatchHeight tall. kInset pixels of each patch edge are
// left out of the measure, where diffusion carries over from the neighbour.
constexpr uint32_t kWidth = kHues * kGreys;
constexpr uint32_t kPatchHeight = 8;
constexpr uint32_t kInset = 2;

// Luminance factor of each solid ink on paper: black, cyan, magenta, yellow.
constexpr std::array<double, 4> kSolidReflectance = {0.03, 0.25, 0.18, 0.75};

// Neighbouring patches of a ramp may differ by this much more than their inputs do, in
// L*. Neighbouring hues are not compared: how light a hue prints is the inks' own
// lightness (yellow light, blue dark), not a step of the input.
constexpr double kNeighbourTolerance = 4.0;

double LightnessOfY(double y)
{
    const double f = y > 216.0 / 24389.0 ? std::cbrt(y) : (24389.0 / 27.0 * y + 16.0) / 116.0;
    return 116.0 * f - 16.0;
}

double InputLightness(const uint8_t* rgb)
{
    const auto linear = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return LightnessOfY(0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]));
}

// Hue h of kHues at full saturation, darkened to value (kSteps - step) / kSteps.
std::array<uint8_t, 3> HueColour(int hue, int step)
{
    const double h = 6.0 * hue / kHues;
    const double value = double(kSteps - step) / kSteps;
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

// Grey step g of kGreys, from white to black.
uint8_t GreyValue(int g)
{
    return static_cast<uint8_t>(255 - (255 * g + 8) / 16);
}

struct Patch {
    int row;   // step 0..7, or kSteps for the grey ramp
    int index; // hue, or grey step
};

Patch PatchAt(uint32_t x, uint32_t y)
{
    const int row = static_cast<int>(y / kPatchHeight);
    return row < kSteps ? Patch{row, static_cast<int>(x / kGreys)} : Patch{row, static_cast<int>(x / kHues)};
}

bool Interior(uint32_t x, uint32_t y)
{
    const uint32_t width = y / kPatchHeight < kSteps ? kGreys : kHues;
    const uint32_t px = x % width;
    const uint32_t py = y % kPatchHeight;
    return px >= kInset && px + kInset < width && py >= kInset && py + kInset < kPatchHeight;
}

RgbImage Chart()
{
    RgbImage image{kWidth, kRows * kPatchHeight, std::vector<uint8_t>(size_t{kWidth} * kRows * kPatchHeight * 3)};
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            const Patch p = PatchAt(x, y);
            std::array<uint8_t, 3> rgb{};
            if (p.row < kSteps) {
                rgb = HueColour(p.index, p.row);
            } else {
                rgb.fill(GreyValue(p.index));
            }
            std::copy(rgb.begin(), rgb.end(), image.rgb.begin() + (size_t{y} * image.width + x) * 3);
        }
    }
    return image;
}

struct Measured {
    std::array<std::array<double, kHues>, kSteps> hue{}; // [step][hue]
    std::array<double, kGreys> grey{};
};

// Mean coverage per ink over each patch's interior, turned into printed L*.
Measured PrintedLightness(const RgbImage& chart, const qx::print::PrintResult& result)
{
    const qx::test::InkLevels page(qx::e2e::FirstPage(qx::e2e::FileBytes(result.jobFile), result.planeRowBytes),
                                   result.planeRowBytes);
    std::array<std::array<std::array<double, 5>, kHues>, kRows> sums{}; // K C M Y, dots
    for (uint32_t y = 0; y < result.placedHeight; ++y) {
        const auto iy = static_cast<uint32_t>(uint64_t{y} * chart.height / result.placedHeight);
        for (uint32_t x = 0; x < result.placedWidth; ++x) {
            const auto ix = static_cast<uint32_t>(uint64_t{x} * chart.width / result.placedWidth);
            if (!Interior(ix, iy))
                continue;
            const Patch p = PatchAt(ix, iy);
            auto& sum = sums[p.row][p.index];
            for (int ink = 0; ink < 4; ++ink)
                sum[ink] += page.Coverage(ink, x, y);
            sum[4] += 1;
        }
    }
    const auto lightness = [](const std::array<double, 5>& sum) {
        double y = 1.0;
        for (int ink = 0; ink < 4; ++ink)
            y *= 1.0 - sum[ink] / sum[4] * (1.0 - kSolidReflectance[ink]);
        return LightnessOfY(y);
    };
    Measured m;
    for (int step = 0; step < kSteps; ++step)
        for (int hue = 0; hue < kHues; ++hue)
            m.hue[step][hue] = lightness(sums[step][hue]);
    for (int g = 0; g < kGreys; ++g)
        m.grey[g] = lightness(sums[kSteps][g]);
    return m;
}

double HueInput(int hue, int step)
{
    return InputLightness(HueColour(hue, step).data());
}

double GreyInput(int g)
{
    const uint8_t rgb[3] = {GreyValue(g), GreyValue(g), GreyValue(g)};
    return InputLightness(rgb);
}

// Printed lightness strictly falls from patch a to the darker patch b, and by no more than
// the input falls, plus the tolerance.
void ExpectDarkerStep(double printedA, double printedB, double inputA, double inputB, const std::string& where)
{
    EXPECT_LT(printedB, printedA) << where;
    EXPECT_LE(printedA - printedB, inputA - inputB + kNeighbourTolerance) << where;
}

std::string Ramp(const double* values, int count, int stride)
{
    std::ostringstream out;
    for (int i = 0; i < count; ++i)
        out << ' ' << std::lround(values[i * stride]);
    return out.str();
}

TEST(ToneChart, LightnessFollowsTheInputAlongEveryHueAndTheGreyRamp)
{
    const RgbImage chart = Chart();
    const auto result = qx::print::PrintImage(chart, qx::print::Model::Qx7);
    ASSERT_EQ(result.status, 0);
    ASSERT_GT(result.placedHeight, 0u);
    const Measured m = PrintedLightness(chart, result);
    for (int hue = 0; hue < kHues; ++hue) {
        const std::string ramp = "hue " + std::to_string(hue) + ":" + Ramp(&m.hue[0][hue], kSteps, kHues);
        for (int step = 0; step + 1 < kSteps; ++step)
            ExpectDarkerStep(m.hue[step][hue], m.hue[step + 1][hue], HueInput(hue, step), HueInput(hue, step + 1),
                             ramp + " at step " + std::to_string(step + 1));
    }
    // The last grey step ends on solid black, the darkest the printer has: it takes up the
    // room the darkest greys lose, and it is only held to being darker.
    const std::string greys = "grey:" + Ramp(m.grey.data(), kGreys, 1);
    for (int g = 0; g + 2 < kGreys; ++g)
        ExpectDarkerStep(m.grey[g], m.grey[g + 1], GreyInput(g), GreyInput(g + 1),
                         greys + " at step " + std::to_string(g + 1));
    EXPECT_LT(m.grey[kGreys - 1], m.grey[kGreys - 2]) << greys;
}

} // namespace
