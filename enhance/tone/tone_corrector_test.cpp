// Tone correction on images whose statistics are known by hand.
#include "enhance/test_image.h"
#include "enhance/tone/tone_stages.h"

#include <gtest/gtest.h>

namespace qx::enhance::test {
namespace {

Bgr Grey(int v)
{
    return Bgr{static_cast<BYTE>(v), static_cast<BYTE>(v), static_cast<BYTE>(v)};
}

// Half the pixels at `low`, half at `high` (a grey image's luminance equals its value).
TestImage TwoGreys(int32_t width, int32_t height, int low, int high)
{
    TestImage image(width, height);
    image.Fill([&](int32_t x, int32_t y) { return Grey((x + y * width) % 2 ? high : low); });
    return image;
}

// Greys 100 and 140, 32 each: mean 120, sigma 20.158; no clipping and equal channel
// spreads, so k = (40 / 39) x (70 - 20.158) x 0.01 = 0.4984 and the ends move by 9.97.
TEST(ToneCorrector, LowContrastImageIsStretchedAroundItsMean)
{
    const TestImage image = TwoGreys(8, 8, 100, 140);
    ToneCorrector tone;
    tone.Analyze(image.View());
    ASSERT_TRUE(tone.active());
    for (const auto* table : {&tone.red(), &tone.green(), &tone.blue()}) {
        EXPECT_EQ((*table)[100], 90);
        EXPECT_EQ((*table)[120], 120);
        EXPECT_EQ((*table)[140], 149);
        EXPECT_EQ((*table)[99], 99); // outside the channel's values: identity
        EXPECT_EQ((*table)[141], 141);
    }
}

TEST(ToneCorrector, LowContrastImageThroughTheModule)
{
    const TestImage image = TwoGreys(8, 8, 100, 140);
    auto api = OpenEngine(image, 0, kVDToneCorrection);
    const Processed out = ProcessRect(*api, RECT{0, 0, 8, 8}, Destination(8, 8));
    ASSERT_EQ(out.result, 0); // path 16
    EXPECT_EQ(out.image.At(0, 0), Grey(90));
    EXPECT_EQ(out.image.At(1, 0), Grey(149));
}

TEST(ToneCorrector, SmallOrWideSpreadImagesAreLeftAlone)
{
    struct Case {
        int32_t width, height, low, high;
        bool active;
    } cases[] = {
        {9, 7, 100, 140, false}, // 63 pixels
        {8, 8, 100, 140, true},  // 64
        {8, 8, 20, 230, false},  // sigma 105 > 70
        {8, 8, 60, 200, false},  // sigma 70.55
        {8, 8, 62, 198, true},   // sigma 68.5
    };
    for (const Case& c : cases) {
        ToneCorrector tone;
        tone.Analyze(TwoGreys(c.width, c.height, c.low, c.high).View());
        EXPECT_EQ(tone.active(), c.active) << c.width << "x" << c.height << " " << c.low << "/" << c.high;
    }
}

// Two adjacent luminance values, half each: the quantile points meet, so nothing is
// stretched (the extent would divide by zero).
TEST(ToneCorrector, ZeroQuantileExtentLeavesTheStageInactive)
{
    ToneCorrector tone;
    tone.Analyze(TwoGreys(8, 8, 100, 101).View());
    EXPECT_FALSE(tone.active());
}

// One pixel in 64 at 255 passes 0.125 %: the gentle k = 0.0625 applies.
TEST(ToneCorrector, ClippedImageGetsTheGentleStretch)
{
    TestImage image = TwoGreys(8, 8, 100, 140);
    image.Set(0, 0, Grey(255));
    ToneCorrector tone;
    tone.Analyze(image.View());
    ASSERT_TRUE(tone.active());
    // mean 122.42: 100 + (100 - 122.42) x 0.0625 = 98.6; 255 + 132.6 x 0.0625 > 255.
    EXPECT_EQ(tone.green()[100], 98);
    EXPECT_EQ(tone.green()[255], 255);
}

TEST(ToneCorrector, NothingLeavesAsPureBlack)
{
    TestImage image = TwoGreys(40, 25, 100, 140);
    image.Set(3, 3, Grey(0));
    ToneCorrector tone;
    tone.Analyze(image.View());
    ASSERT_TRUE(tone.active());
    tone.Apply(image.View());
    EXPECT_EQ(image.At(3, 3), (Bgr{1, 0, 0}));
    EXPECT_EQ(image.At(0, 0), Grey(tone.green()[100]));
}

TEST(ToneCorrector, WithoutAnalysisApplyChangesNothing)
{
    TestImage image = TwoGreys(8, 8, 0, 140);
    const std::vector<BYTE> before = image.bytes;
    ToneCorrector tone;
    tone.Apply(image.View());
    EXPECT_EQ(image.bytes, before);
}

} // namespace
} // namespace qx::enhance::test
