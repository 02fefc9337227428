// A colour chart through the print host's page printer at the default quality, decoded as
// the printer reads it: printed lightness falls as the input darkens along every hue and
// along the grey ramp, and neighbouring patches of a ramp differ by no more than their
// inputs do, plus a small tolerance.
#include <gtest/gtest.h>

#include "tests/e2e/colour_chart.h"
#include "tests/e2e/e2e_job.h"
#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"
#include "tools/qxprint/document/images/rgb_image.h"
#include "tools/qxprint/job/page_printer.h"

namespace {

TEST(ToneChart, LightnessFollowsTheInputAlongEveryHueAndTheGreyRamp)
{
    const qx::print::RgbImage chart = qx::e2e::ColourChart();
    const auto result = qx::print::PrintImage(chart, qx::print::Model::Qx7);
    ASSERT_EQ(result.status, 0);
    ASSERT_GT(result.placedHeight, 0u);
    const qx::test::InkLevels page(qx::e2e::FirstPage(qx::e2e::FileBytes(result.jobFile), result.planeRowBytes),
                                   result.planeRowBytes);
    const qx::e2e::ChartInk ink = qx::e2e::MeasureChart(page, {0, 0, result.placedWidth, result.placedHeight});
    qx::e2e::ExpectLightnessFollowsInput(ink, "QX7");
}

} // namespace
