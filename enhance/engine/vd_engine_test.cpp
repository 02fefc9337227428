// Path decisions, output geometry and the choice of stage variants.
#include "enhance/classes/class_filter.h"
#include "enhance/classes/interpolator.h"
#include "enhance/engine/vd_api_object.h"
#include "enhance/engine/vd_engine.h"
#include "enhance/replication/replication_detector.h"
#include "enhance/test_image.h"
#include "enhance/tone/tone_stages.h"

#include <gtest/gtest.h>

namespace qx::enhance::test {
namespace {

// A detector whose answers the test sets.
class FixedDetector final : public ReplicationStage {
public:
    // The two answers are set apart so that a test can pair them freely, such as an inactive
    // detector whose check would still pass.
    FixedDetector(bool active, bool check) : active_(active), check_(check) {}
    int32_t Analyze(const ImageView&) override { return 0; }
    bool IsActive() const override { return active_; }
    bool Check(const RECT&) const override { return check_; }
    // Fills in the size alone and leaves the margins and source rectangle unset, so it suits
    // callers that read nothing else. The division truncates: 50 rows become 12.
    int32_t MapRect(const RECT& r, int32_t, ReducedRect* out) const override
    {
        out->width = (r.right - r.left) / 4;
        out->height = (r.bottom - r.top) / 4;
        return 0;
    }

private:
    bool active_;
    bool check_;
};

struct PathCase {
    uint32_t quality;
    int32_t printedWidth; // of a 300 x 300 rectangle, printed square
    int32_t flags;
    // The low bits hold the path, 0 to 3, and 0x10 is added when the tone stage runs, so 19 is
    // path 3 with tone correction.
    int32_t path;
};

TEST(DecidePath, FollowsQualityScaleAndFlags)
{
    // Widths sit on and just under each limit: 675 / 300 is exactly 9/4, and 674 falls short. The
    // scale picks the path before the flags are applied, so a masked path 1 does not drop to path
    // 2: {1, 1200, 8} gives 0 although 0x08 would allow path 2.
    const PathCase cases[] = {
        // Quality 0: path 1 from 9/4, path 2 from 1.
        {0, 900, 6, 1}, {0, 675, 6, 1}, {0, 674, 10, 2}, {0, 600, 10, 2}, {0, 600, 6, 0}, {0, 299, 10, 0},
        // Quality 1 (and anything from 3 up): path 1 from 4, path 2 from 2.
        {1, 1200, 6, 1}, {1, 1199, 10, 2}, {1, 600, 10, 2}, {1, 599, 10, 0}, {7, 1200, 6, 1}, {7, 599, 10, 0},
        {UINT32_MAX, 1199, 10, 2},
        // Quality 2: path 1 from 8, path 2 from 4.
        {2, 2400, 2, 1}, {2, 2399, 8, 2}, {2, 1199, 8, 0},
        // Path 1 needs 0x02 or 0x04; path 2 needs 0x08.
        {1, 1200, 8, 0}, {1, 1200, 4, 1}, {1, 600, 6, 0},
        // Tone correction adds 0x10 and the masks still apply; 0x80 adds it and masks nothing.
        {1, 1200, 7, 17}, {1, 600, 9, 18}, {1, 600, 7, 16}, {1, 100, 1, 16}, {1, 600, 0x80, 18}, {1, 1200, 0x80, 17},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(DecidePath(nullptr, RECT{0, 0, 300, 300}, Destination(c.printedWidth, c.printedWidth), c.quality, c.flags),
                  c.path)
            << "quality " << c.quality << " width " << c.printedWidth << " flags " << c.flags;
}

TEST(DecidePath, BothDirectionsMustReachTheScale)
{
    // Flags 14 allow both paths, so the scale alone decides. 900 x 600 is 3 by 2, and the 2 misses
    // 9/4 but passes 1, which gives path 2; in 900 x 200 the height shrinks, which gives 0.
    EXPECT_EQ(DecidePath(nullptr, RECT{0, 0, 300, 300}, Destination(900, 600), 0, 14), 2);
    EXPECT_EQ(DecidePath(nullptr, RECT{0, 0, 300, 300}, Destination(900, 200), 0, 14), 0);
}

TEST(DecidePath, ActiveDetectorDecidesAlone)
{
    const FixedDetector yes(true, true);
    const FixedDetector no(true, false);
    const FixedDetector off(false, true);
    const RECT r{0, 0, 300, 300};
    EXPECT_EQ(DecidePath(&yes, r, Destination(300, 300), 0, 6), 3);
    EXPECT_EQ(DecidePath(&yes, r, Destination(300, 300), 0, 7), 19);
    // Path 3 needs 0x04, which 10 lacks. At this scale and quality 10 would give path 2 without a
    // detector, but an active one rules that out and leaves 0, or 16 with tone correction.
    EXPECT_EQ(DecidePath(&yes, r, Destination(300, 300), 0, 10), 0);
    EXPECT_EQ(DecidePath(&yes, r, Destination(300, 300), 0, 11), 16);
    // A scale of 30 would reach path 1, yet a failed check ends in a copy. In the next case the
    // detector is inactive, so its passing check counts for nothing and the scale of 3 gives path
    // 1.
    EXPECT_EQ(DecidePath(&no, r, Destination(9000, 9000), 0, 14), 0);
    EXPECT_EQ(DecidePath(&off, r, Destination(900, 900), 0, 6), 1);
    VDImageDesc deep = Destination(900, 900);
    // A 32-bit destination gives 0 even with 0x80, which elsewhere adds 0x10 without any mask.
    deep.bitsPerPixel = 32;
    EXPECT_EQ(DecidePath(&yes, r, deep, 0, 0x80), 0);
}

TEST(OutputGeometry, SizesPerPathAndWork)
{
    const FixedDetector detector(true, true);
    const RECT r{10, 20, 110, 70}; // 100 x 50
    // Image sizes use rows padded to 4 bytes: 50 pixels take 150 bytes, stored as 152. Path 19
    // doubles the detector's 25 x 12 cells. Beyond the copy, work covers the rectangle with one
    // pixel more on each side, 102 * 52 * 3 = 15912, plus 4 * 15912 / 24 = 2652, and stays the
    // same for the reduced image.
    struct Case {
        int32_t path, width, height, imageSize, work;
    } cases[] = {
        {0, 100, 50, 300 * 50, 100 * 50 * 3},
        {16, 100, 50, 300 * 50, 100 * 50 * 3},
        {2, 100, 50, 300 * 50, 102 * 52 * 3 + 4 * 102 * 52 * 3 / 24},
        {1, 200, 100, 600 * 100, 102 * 52 * 3 + 4 * 102 * 52 * 3 / 24},
        {19, 50, 24, 152 * 24, 102 * 52 * 3 + 4 * 102 * 52 * 3 / 24},
    };
    for (const Case& c : cases) {
        VDImageDesc out = Destination(0, 0);
        int32_t work = 0;
        ASSERT_TRUE(ComputeOutputGeometry(c.path, r, &detector, &out, &work));
        EXPECT_EQ(out.width, c.width) << c.path;
        EXPECT_EQ(out.height, c.height) << c.path;
        EXPECT_EQ(out.imageSize, c.imageSize) << c.path;
        EXPECT_EQ(work, c.work) << c.path;
    }
}

TEST(OutputGeometry, SizesPastTwoGigabytesAreRefused)
{
    VDImageDesc out = Destination(0, 0);
    int32_t work = 0;
    // 20000 * 20000 * 3 is 1.2 billion bytes and fits an int32_t. Path 1 makes that 4.8 billion,
    // which cut to 32 bits would be 505,032,704, a believable positive size, so the limit has to
    // be tested in wider arithmetic.
    EXPECT_TRUE(ComputeOutputGeometry(0, RECT{0, 0, 20000, 20000}, nullptr, &out, &work));
    EXPECT_FALSE(ComputeOutputGeometry(1, RECT{0, 0, 20000, 20000}, nullptr, &out, &work));
    EXPECT_FALSE(ComputeOutputGeometry(0, RECT{0, 0, 30000, 30000}, nullptr, &out, &work));
}

TEST(StageChoice, DigitsPickTheVariants)
{
    const auto choose = [](std::u16string_view text, bool sse) {
        auto engine = std::make_unique<VDEngine>();
        engine->ChooseStages(text, sse);
        return engine;
    };
    auto shipped = choose(u"3211", true);
    EXPECT_NE(dynamic_cast<Interpolator2xSse*>(shipped->interpolator.get()), nullptr);
    EXPECT_NE(dynamic_cast<ClassFilterSse*>(shipped->filter.get()), nullptr);
    EXPECT_NE(dynamic_cast<ReplicationDetector*>(shipped->detector.get()), nullptr);
    EXPECT_NE(dynamic_cast<ToneCorrector*>(shipped->tone.get()), nullptr);

    auto withoutSse = choose(u"3211", false);
    // typeid is used because dynamic_cast would also accept a class derived from the plain one.
    // Binding a reference first keeps the smart pointer's operator call out of the typeid operand.
    const auto& withoutSseInterpolator = *withoutSse->interpolator;
    const auto& withoutSseFilter = *withoutSse->filter;
    EXPECT_EQ(typeid(withoutSseInterpolator), typeid(Interpolator2x));
    EXPECT_EQ(typeid(withoutSseFilter), typeid(ClassFilterStage));

    // SSE is on here and below, so these classes come from the digits themselves and not from a
    // fallback.
    auto others = choose(u"4302", true);
    EXPECT_NE(dynamic_cast<Interpolator2xTree*>(others->interpolator.get()), nullptr);
    EXPECT_NE(dynamic_cast<ClassFilterTree*>(others->filter.get()), nullptr);
    EXPECT_NE(dynamic_cast<NullReplicationDetector*>(others->detector.get()), nullptr);
    EXPECT_NE(dynamic_cast<IdentityTone*>(others->tone.get()), nullptr);

    auto plain = choose(u"2100", true);
    const auto& plainInterpolator = *plain->interpolator;
    const auto& plainFilter = *plain->filter;
    EXPECT_EQ(typeid(plainInterpolator), typeid(Interpolator2x));
    EXPECT_EQ(typeid(plainFilter), typeid(ClassFilterStage));

    auto none = choose(u"", true);
    EXPECT_NE(dynamic_cast<InterpolatorNone*>(none->interpolator.get()), nullptr);
    EXPECT_NE(dynamic_cast<FilterStageNone*>(none->filter.get()), nullptr);

    // Only the low byte of each unit counts.
    auto wide = choose(std::u16string{char16_t(0x133), char16_t(0x231), u'1', u'1'}, true);
    // 0x133 has the low byte 0x33, the character 3, so it picks the same interpolator as a plain
    // 3.
    EXPECT_NE(dynamic_cast<Interpolator2xSse*>(wide->interpolator.get()), nullptr);
}

TEST(StageChoice, DiagnosticVariantsMarkWhatTheyTouch)
{
    TestImage photo(12, 10);
    photo.Fill([](int32_t x, int32_t y) { return Bgr{static_cast<BYTE>(x * 20), static_cast<BYTE>(y * 25), 10}; });
    VDApiObject* api = new VDApiObject(u"z00z", true);
    const VDSettings settings{{16, 1, 7, 0}};
    ASSERT_EQ(api->Open(photo.bytes.data(), &photo.desc, &settings), 0);
    // 48 / 12 = 4 at quality 1 with flags 7 gives path 17, so both the tone stage and the
    // interpolator, the two positions set to z, take part.
    const Processed out = ProcessRect(*api, RECT{0, 0, 12, 10}, Destination(48, 40));
    api->Release();
    ASSERT_EQ(out.result, 0);
    ASSERT_EQ(out.image.width(), 24);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            // Green in the photo stops at 9 * 25 = 225 and red is 10, so 255 must come from the
            // stages. Blue is x * 20 and passes through, each pixel doubled: output column 5 shows
            // photo column 2, which is 40.
            EXPECT_EQ(out.image.At(x, y)[2], 255);
            EXPECT_EQ(out.image.At(x, y)[1], 255);
            EXPECT_EQ(out.image.At(x, y)[0], photo.At(x / 2, y / 2)[0]);
        }
}

} // namespace
} // namespace qx::enhance::test
