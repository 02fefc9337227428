// The same-size filter on crafted neighbourhoods: which pixels stay, which are smoothed
// and which channels a class filter changes.
#include "enhance/classes/class_filter.h"
#include "enhance/test_image.h"
#include "tools/enhtrain/scenes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qx::enhance::test {
namespace {

// A filter whose class filter always gives one value, to see which channels it reaches.
class ConstantFilter final : public ClassFilterStage {
public:
    explicit ConstantFilter(float value) : value_(value) {}
    int Classify(const WindowFeatures&) override
    {
        ++classified;
        return 0;
    }
    float ApplyClassFilter(const float*, int) override { return value_; }
    int classified = 0;

private:
    float value_;
};

// A 5 x 5 padded copy of `base` with one pixel beside the centre changed, and its 1 x 1
// output holding the centre.
struct OnePixel {
    TestImage padded{5, 5};
    TestImage output{1, 1};
    OnePixel(Bgr base, Bgr neighbour)
    {
        padded.Fill([&](int32_t, int32_t) { return base; });
        padded.Set(3, 2, neighbour);
        output.Set(0, 0, base);
    }
};

Bgr FilterGrey(int v)
{
    return Bgr{static_cast<BYTE>(v), static_cast<BYTE>(v), static_cast<BYTE>(v)};
}

float LuminanceOf(Bgr v)
{
    return Luminance(v.data());
}

TEST(ClassFilter, FlatPixelsStayAndTexturedOnesTakeTheirMeans)
{
    for (const int delta : {0, 2, 4, 9, 14, 20}) {
        OnePixel p(FilterGrey(100), FilterGrey(100 + delta));
        ConstantFilter filter(0);
        ASSERT_TRUE(filter.Process(p.padded.View(), p.output.View()));
        const float range = LuminanceOf(FilterGrey(100 + delta)) - LuminanceOf(FilterGrey(100));
        if (range < 3)
            EXPECT_EQ(p.output.At(0, 0), FilterGrey(100)) << delta;
        else if (range <= 15)
            EXPECT_EQ(p.output.At(0, 0), FilterGrey(100 + delta / 9)) << delta; // (8 x 100 + 100 + delta) / 9
        else
            EXPECT_EQ(filter.classified, 1) << delta;
    }
}

// Red range 24 (below 25), green 13 (at its threshold), blue 60 (below 68): only green
// is filtered; the class filter's value is limited to a byte.
TEST(ClassFilter, OnlyChannelsWithEnoughRangeAreFiltered)
{
    for (const float value : {300.0f, -20.0f, 77.9f}) {
        OnePixel p(Bgr{100, 100, 100}, Bgr{160, 113, 124});
        ConstantFilter filter(value);
        ASSERT_TRUE(filter.Process(p.padded.View(), p.output.View()));
        ASSERT_EQ(filter.classified, 1);
        const BYTE green = value > 255 ? 255 : value < 0 ? 0 : static_cast<BYTE>(value);
        EXPECT_EQ(p.output.At(0, 0), (Bgr{100, green, 100})) << value;
    }
}

// Scenes the trainer never saw, softened as in training: the trained filter must bring
// them closer to the originals, cutting the mean squared error by at least a third.
TEST(ClassFilter, TrainedFilterRestoresSoftenedScenes)
{
    for (const uint32_t seed : {1000u, 1001u}) {
        const enhtrain::BgrImage original = enhtrain::MakeScene(seed, 160, 160);
        const enhtrain::BgrImage soft = enhtrain::Soften(original);
        const auto softAt = [&](int32_t x, int32_t y) {
            const uint8_t* p = soft.Pixel(std::clamp(x, 0, 159), std::clamp(y, 0, 159));
            return Bgr{p[0], p[1], p[2]};
        };
        TestImage padded(164, 164);
        padded.Fill([&](int32_t x, int32_t y) { return softAt(x - 2, y - 2); });
        TestImage output(160, 160);
        output.Fill(softAt);
        ClassFilterStage filter;
        ASSERT_TRUE(filter.Process(padded.View(), output.View()));
        double before = 0, after = 0;
        for (int32_t y = 0; y < 160; ++y)
            for (int32_t x = 0; x < 160; ++x)
                for (int c = 0; c < 3; ++c) {
                    const double truth = original.Pixel(x, y)[c];
                    before += (truth - softAt(x, y)[c]) * (truth - softAt(x, y)[c]);
                    after += (truth - output.At(x, y)[c]) * (truth - output.At(x, y)[c]);
                }
        EXPECT_LT(after, before * 2 / 3) << seed;
    }
}

} // namespace
} // namespace qx::enhance::test
