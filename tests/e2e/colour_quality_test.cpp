// The colour chart printed by the print host on both models, on every media type at every
// quality it offers, decoded as the printer reads it. A quality changes how finely a page is
// printed, not its colours: at every quality printed lightness falls as the input darkens,
// and each patch takes about the ink the same media type gives it at normal quality.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/colour_chart.h"
#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_run.h"
#include "tools/qxprint/document/images/rgb_image.h"
#include "tools/qxprint/job/model_choices.h"
#include "tools/qxprint/job/printer_setup.h"

namespace {

using qx::e2e::ChartInk;
using qx::e2e::PatchInk;
using qx::print::Model;

// A black frame around the chart shows where the image lies on the page.
constexpr uint32_t kFrame = 4;

// Each ink of a patch may differ this much in coverage from normal quality's.
constexpr double kInkTolerance = 0.04;

std::string ModelName(Model model)
{
    return model == Model::Qx7 ? "QX7" : "QX5";
}

qx::print::RgbImage Framed(const qx::print::RgbImage& chart)
{
    const uint32_t width = chart.width + 2 * kFrame;
    const uint32_t height = chart.height + 2 * kFrame;
    qx::print::RgbImage framed{width, height, std::vector<uint8_t>(size_t{width} * height * 3, 0)};
    for (uint32_t y = 0; y < chart.height; ++y)
        std::copy_n(chart.rgb.begin() + size_t{y} * chart.width * 3, size_t{chart.width} * 3,
                    framed.rgb.begin() + (size_t{y + kFrame} * width + kFrame) * 3);
    return framed;
}

// The chart inside the frame: the frame is the page's ink from edge to edge.
qx::e2e::ChartPlace PlaceOf(const qx::test::InkLevels& page, const qx::print::RgbImage& framed)
{
    const qx::test::Ink ink = qx::e2e::InkOf(page);
    const double sx = double(ink.Width()) / framed.width;
    const double sy = double(ink.Height()) / framed.height;
    return {ink.left + static_cast<uint32_t>(std::lround(kFrame * sx)),
            ink.top + static_cast<uint32_t>(std::lround(kFrame * sy)),
            static_cast<uint32_t>(std::lround((framed.width - 2 * kFrame) * sx)),
            static_cast<uint32_t>(std::lround((framed.height - 2 * kFrame) * sy))};
}

void ExpectInkNear(const PatchInk& printed, const PatchInk& normal, const std::string& where)
{
    static constexpr const char* kInks = "KCMY";
    for (int ink = 0; ink < 4; ++ink)
        EXPECT_NEAR(printed.coverage[ink], normal.coverage[ink], kInkTolerance)
            << where << ", ink " << kInks[ink] << " (normal L* " << std::lround(normal.lightness) << ", here "
            << std::lround(printed.lightness) << ")";
}

void ExpectInkNearNormal(const ChartInk& printed, const ChartInk& normal, const std::string& where)
{
    for (int step = 0; step < qx::e2e::kChartSteps; ++step)
        for (int hue = 0; hue < qx::e2e::kChartHues; ++hue)
            ExpectInkNear(printed.hue[step][hue], normal.hue[step][hue],
                          where + ", hue " + std::to_string(hue) + " step " + std::to_string(step));
    for (int g = 0; g < qx::e2e::kChartGreys; ++g)
        ExpectInkNear(printed.grey[g], normal.grey[g], where + ", grey " + std::to_string(g));
}

class ColourAtEveryQuality : public testing::TestWithParam<Model> {
protected:
    // The chart printed on the media at the quality, its patches measured.
    ChartInk Print(const std::string& media, const std::string& quality)
    {
        const std::string port = (dir_ / "job.prn").string();
        const qx::e2e::HostRun run = qx::e2e::RunHost({"--model", ModelName(GetParam()), "--paper", "A6 Card",
                                                       "--media", media, "--quality", quality, "--port", port,
                                                       chartFile_});
        EXPECT_EQ(run.status, 0) << run.err;
        const auto pages = qx::e2e::PagesOf(qx::e2e::FileBytes(port));
        EXPECT_EQ(pages.size(), 1u);
        if (pages.empty())
            return {};
        return qx::e2e::MeasureChart(pages[0], PlaceOf(pages[0], framed_));
    }

    qx::e2e::HostDirectory dir_{"colour-quality"};
    qx::print::RgbImage framed_ = Framed(qx::e2e::ColourChart());
    std::string chartFile_ = dir_.Png("chart.png", framed_);
};

TEST_P(ColourAtEveryQuality, PrintsTheColoursOfNormalQuality)
{
    const auto choices = qx::print::LoadModelChoices(qx::print::EnsurePrinter(GetParam()));
    ASSERT_TRUE(choices);
    ASSERT_FALSE(choices->media.empty());
    constexpr size_t kNormal = 1;
    for (const qx::print::MediaChoice& media : choices->media) {
        ASSERT_TRUE(media.qualities[kNormal]) << media.name;
        std::map<size_t, ChartInk> printed;
        for (size_t quality = 0; quality < qx::print::kQualityNames.size(); ++quality) {
            if (!media.qualities[quality])
                continue;
            const std::string where = ModelName(GetParam()) + ", " + media.name + ", " + qx::print::kQualityNames[quality];
            printed[quality] = Print(media.name, qx::print::kQualityNames[quality]);
            qx::e2e::ExpectLightnessFollowsInput(printed[quality], where);
        }
        for (const auto& [quality, chart] : printed)
            if (quality != kNormal)
                ExpectInkNearNormal(chart, printed[kNormal],
                                    ModelName(GetParam()) + ", " + media.name + ", " + qx::print::kQualityNames[quality] +
                                        " against normal");
    }
}

INSTANTIATE_TEST_SUITE_P(BothModels, ColourAtEveryQuality, testing::Values(Model::Qx7, Model::Qx5),
                         [](const testing::TestParamInfo<Model>& info) { return ModelName(info.param); });

} // namespace
