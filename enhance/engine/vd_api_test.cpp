// The module through its one export, as the graphics back end drives it.
#include "enhance/engine/vd_api_object.h"
#include "enhance/test_image.h"
#include "platform/win/cpu_features.h"

#include <gtest/gtest.h>

#include <random>

namespace qx::enhance::test {
namespace {

TEST(VDApiModule, FlatImageEnlargesToExactBlocks)
{
    TestImage flat(40, 30);
    flat.Fill([](int32_t, int32_t) { return Bgr{30, 140, 200}; });
    auto api = OpenEngine(flat, 1, kVDInterpolate);
    // At quality 1 path 1 starts at a scale of 4, which 160 / 40 and 120 / 30 both just reach. It
    // doubles each side of the rectangle, so the output is 80 x 60 and not the printed 160 x 120.
    const Processed out = ProcessRect(*api, RECT{0, 0, 40, 30}, Destination(160, 120));
    ASSERT_EQ(out.result, 0);
    ASSERT_EQ(out.image.width(), 80);
    ASSERT_EQ(out.image.height(), 60);
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 80; ++x)
            ASSERT_EQ(out.image.At(x, y), (Bgr{30, 140, 200})) << x << "," << y;
}

// The seed and the left-to-right evaluation inside the braces fix the order of the draws, so a
// size and seed repeat the same image. The casts keep the low byte: at x = 40, 280 plus a draw of
// 0 is stored as 24.
TestImage Photo(int32_t width, int32_t height, uint32_t seed)
{
    std::mt19937 random(seed);
    TestImage image(width, height);
    image.Fill([&](int32_t x, int32_t y) {
        return Bgr{static_cast<BYTE>(x * 7 + random() % 40), static_cast<BYTE>(y * 5 + random() % 40),
                   static_cast<BYTE>((x ^ y) * 3 + random() % 40)};
    });
    return image;
}

// Neighbouring pixels and rows of the small image differ, so every block is one cell.
TEST(VDApiModule, ReplicatedImageIsReducedBeforeEnlarging)
{
    const TestImage small = Photo(24, 16, 7);
    const TestImage big = Replicated(small, 4);
    for (const int32_t flags : {kVDInterpolate | kVDReplication, kVDInterpolate | kVDReplication | kVDToneCorrection}) {
        // The print scale is 1, below the 9/4 that path 1 needs at quality 0, so without the
        // detector both flag sets would keep 96 x 64. The reduction to 24 x 16 cells, then
        // doubled, is what gives 48 x 32.
        auto api = OpenEngine(big, 0, flags);
        const Processed out = ProcessRect(*api, RECT{0, 0, 96, 64}, Destination(96, 64));
        ASSERT_EQ(out.result, 0);
        EXPECT_EQ(out.image.width(), 2 * (96 / 4));
        EXPECT_EQ(out.image.height(), 2 * (64 / 4));
    }
    // Without 0x04 the detector is not consulted: printed at its own size, path 2 filters the
    // image at that size.
    auto unanalysed = OpenEngine(big, 0, kVDInterpolate | kVDSameSizeFilter);
    const Processed same = ProcessRect(*unanalysed, RECT{0, 0, 96, 64}, Destination(96, 64));
    ASSERT_EQ(same.result, 0);
    EXPECT_EQ(same.image.width(), 96);
    EXPECT_EQ(same.image.height(), 64);
}

// De-replication recovers the small image exactly, so the result is the small image
// enlarged by the interpolator.
TEST(VDApiModule, ReplicatedImageEnlargesLikeItsOriginal)
{
    const TestImage small = Photo(24, 16, 8);
    const TestImage big = Replicated(small, 4); // the engine reads it until released
    auto reduced = OpenEngine(big, 1, kVDInterpolate | kVDReplication);
    auto direct = OpenEngine(small, 1, kVDInterpolate);
    // The reduced engine takes path 3 through its detector, whatever the print scale. The direct
    // one needs 96 / 24 = 4 to reach path 1 at quality 1, so both are printed at 96 x 64 and both
    // end at 48 x 32.
    const Processed a = ProcessRect(*reduced, RECT{0, 0, 96, 64}, Destination(96, 64));
    const Processed b = ProcessRect(*direct, RECT{0, 0, 24, 16}, Destination(96, 64));
    ASSERT_EQ(a.result, 0);
    EXPECT_EQ(a.image.bytes, b.image.bytes);
}

// With SSE hidden the engine builds the plain variants: the same bytes as the in-process
// engine chosen without SSE.
TEST(VDApiModule, HiddenSseSelectsThePlainVariants)
{
    const TestImage photo = Photo(40, 30, 4);
    // The override has to cover the creation alone, because the SSE answer is handed to the
    // constructor as a bool. It is dropped right after, before a failing ASSERT can leave the test
    // and carry it into later ones.
    qx::ForceCpuFeaturesForTests(qx::CpuFeatures{true, false, false});
    auto api = OpenEngine(photo, 1, kVDInterpolate | kVDSameSizeFilter);
    qx::ForceCpuFeaturesForTests(std::nullopt);
    VDApiObject* plain = new VDApiObject(u"3211", false);
    const VDSettings settings{{16, 1, kVDInterpolate | kVDSameSizeFilter, 0}};
    ASSERT_EQ(plain->Open(photo.bytes.data(), &photo.desc, &settings), 0);
    // At quality 1 scale 4 takes path 1 and scale 2 takes path 2, so the interpolator and the
    // filter are both compared.
    for (const int32_t scale : {4, 2}) {
        const Processed a = ProcessRect(*api, RECT{0, 0, 40, 30}, Destination(40 * scale, 30 * scale));
        const Processed b = ProcessRect(*plain, RECT{0, 0, 40, 30}, Destination(40 * scale, 30 * scale));
        ASSERT_EQ(a.result, 0);
        EXPECT_EQ(a.image.bytes, b.image.bytes) << scale;
    }
    plain->Release();
}

TEST(VDApiModule, CopyPathReturnsOneAndCopiesTheRectangle)
{
    const TestImage photo = Photo(20, 20, 3);
    auto api = OpenEngine(photo, 0, kVDInterpolate);
    // Printing 10 x 6 pixels at 5 x 3 is a scale of about a half, too small for path 1 or 2. The
    // copy keeps the rectangle's own size and ignores the printed one; right and bottom are
    // exclusive, so 13 - 3 gives 10 columns.
    const Processed out = ProcessRect(*api, RECT{3, 4, 13, 10}, Destination(5, 3));
    ASSERT_EQ(out.result, 1);
    ASSERT_EQ(out.image.width(), 10);
    ASSERT_EQ(out.image.height(), 6);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 10; ++x)
            ASSERT_EQ(out.image.At(x, y), photo.At(x + 3, y + 4));
}

TEST(VDApiModule, TopDownSourceGivesTheSameOutput)
{
    const TestImage bottomUp = Photo(16, 12, 5);
    TestImage topDown(16, 12, true);
    topDown.Fill([&](int32_t x, int32_t y) { return bottomUp.At(x, y); });
    const RECT rect{2, 1, 14, 11};
    auto a = OpenEngine(bottomUp, 1, kVDInterpolate | kVDSameSizeFilter);
    auto b = OpenEngine(topDown, 1, kVDInterpolate | kVDSameSizeFilter);
    // The rectangle is 12 x 10, so 48 x 40 is a scale of 4 and both engines interpolate. The rows
    // of the photo differ, so reading either source in the wrong row order would change the bytes.
    const Processed one = ProcessRect(*a, rect, Destination(48, 40));
    const Processed two = ProcessRect(*b, rect, Destination(48, 40));
    ASSERT_EQ(one.result, 0);
    EXPECT_EQ(one.image.bytes, two.image.bytes);
}

// Strips of any height, in either row order, give the pixels of the rectangle worked whole:
// a strip's margins come from the source, not from its own edge rows.
TEST(VDApiModule, StripsGiveTheWholeRectanglesPixels)
{
    struct Case {
        int32_t flags;
        int32_t scale;
    };
    // At quality 1 scale 4 gives path 1 and scale 2 path 2; tone correction makes them 17 and 18.
    // The interpolator and the filter are thus each tried with and without the tone stage.
    constexpr Case kCases[] = {{kVDInterpolate | kVDSameSizeFilter, 4},
                               {kVDInterpolate | kVDSameSizeFilter, 2},
                               {kVDToneCorrection | kVDInterpolate | kVDSameSizeFilter, 4},
                               {kVDToneCorrection | kVDInterpolate | kVDSameSizeFilter, 2}};
    const TestImage bottomUp = Photo(64, 56, 9);
    for (const bool topDown : {false, true}) {
        TestImage source(64, 56, topDown);
        // A hard edge across the strip boundaries, so the stages change pixels next to them.
        source.Fill([&](int32_t x, int32_t y) { return x + y < 50 ? bottomUp.At(x, y) : Bgr{250, 240, 10}; });
        // 58 x 47 pixels, with at least three source pixels left on every side, so the two rows
        // read above and below the rectangle are real image rows too.
        const RECT rect{3, 5, 61, 52};
        for (const Case& c : kCases) {
            // A new engine for each strip height, so nothing kept from one run can reach the next.
            // The result is compared after Release and must not depend on the engine's memory.
            const auto processed = [&](int32_t stripRows) {
                VDApiObject* api = new VDApiObject(u"3211", true);
                api->SetStripRows(stripRows);
                const VDSettings settings{{16, 1, c.flags, 0}};
                EXPECT_EQ(api->Open(source.bytes.data(), &source.desc, &settings), 0);
                Processed out = ProcessRect(*api, rect, Destination(58 * c.scale, 47 * c.scale));
                api->Release();
                return out;
            };
            const Processed whole = processed(0);
            ASSERT_EQ(whole.result, 0);
            // With 1 row, the neighbours above and below always lie outside the strip. 47 rows
            // divide evenly by neither 3 nor 7, and 64 is taller than the whole rectangle.
            for (const int32_t rows : {1, 3, 7, 64}) {
                const Processed strips = processed(rows);
                EXPECT_EQ(strips.result, 0);
                EXPECT_EQ(strips.image.bytes, whole.image.bytes)
                    << "flags " << c.flags << " scale " << c.scale << " rows " << rows << " top-down " << topDown;
            }
        }
    }
}

TEST(VDApiModule, RefusesWhatItCannotProcess)
{
    const TestImage photo = Photo(20, 20, 9);
    auto api = OpenEngine(photo, 0, kVDInterpolate);
    const VDImageDesc destination = Destination(40, 40);
    VDImageDesc out{};
    int32_t work = 0;
    std::vector<BYTE> buffer(4096);
    // In order: no width, bottom above top, left below 0, right past 20 and bottom past 20. An
    // edge of exactly 20 would be inside the image, since right and bottom are exclusive.
    const RECT refused[] = {{5, 5, 5, 9}, {5, 9, 8, 4}, {-1, 0, 4, 4}, {0, 0, 21, 4}, {0, 15, 4, 21}};
    for (const RECT& rect : refused) {
        EXPECT_EQ(api->GetOutputInfo(&rect, &destination, &work, &out), -1);
        EXPECT_EQ(api->Process(&rect, &destination, buffer.data(), &out), -1);
    }
    // A rectangle that fits, so the refusals below come from the null argument or the unopened
    // engine and not from the rectangle.
    const RECT rect{0, 0, 4, 4};
    EXPECT_EQ(api->GetOutputInfo(nullptr, &destination, &work, &out), -1);
    EXPECT_EQ(api->Process(&rect, &destination, nullptr, &out), -1);

    ApiPtr unopened(ModuleCreate()());
    EXPECT_EQ(unopened->Process(&rect, &destination, buffer.data(), &out), -1);
    EXPECT_EQ(unopened->GetOutputInfo(&rect, &destination, &work, &out), -1);
}

TEST(VDApiModule, OpenAcceptsOnlyTwentyFourBitImagesOnce)
{
    TestImage photo = Photo(8, 8, 1);
    const VDSettings settings{{16, 0, 6, 0}};
    ApiPtr api(ModuleCreate()());
    VDImageDesc wide = photo.desc;
    for (const int32_t bits : {8, 16, 32}) {
        wide.bitsPerPixel = bits;
        EXPECT_EQ(api->Open(photo.bytes.data(), &wide, &settings), -1) << bits;
    }
    VDImageDesc empty = photo.desc;
    empty.width = 0;
    EXPECT_EQ(api->Open(photo.bytes.data(), &empty, &settings), -1);
    // The four refused calls above must leave the engine unopened, or this one would fail. After
    // one success even the same arguments are refused.
    EXPECT_EQ(api->Open(photo.bytes.data(), &photo.desc, &settings), 0);
    EXPECT_EQ(api->Open(photo.bytes.data(), &photo.desc, &settings), -1);
}

TEST(VDApiModule, MalformedDestinationsAreRefused)
{
    const TestImage photo = Photo(8, 8, 2);
    auto api = OpenEngine(photo, 0, kVDInterpolate);
    const RECT rect{0, 0, 8, 8};
    const VDImageDesc wide{24, 8, 8, 24, 0, 0};
    VDImageDesc out{};
    int32_t work = 0;
    EXPECT_EQ(api->GetOutputInfo(&rect, &wide, &work, &out), 0);
    VDImageDesc strange = wide;
    // The copy differs from the accepted description in its depth alone, so the -1 answers the
    // negative depth.
    strange.bitsPerPixel = -24;
    EXPECT_EQ(api->GetOutputInfo(&rect, &strange, &work, &out), -1);
}

} // namespace
} // namespace qx::enhance::test
