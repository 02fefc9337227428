// The 2x interpolator on crafted neighbourhoods, its four-wide kernels against their scalar
// twins, and the trained tables against plain enlargement on scenes it was not trained on.
#include "enhance/classes/class_filter.h"
#include "enhance/classes/interpolator.h"
#include "enhance/test_image.h"
#include "tools/enhtrain/scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace qx::enhance::test {
namespace {

Bgr InterpolatorGrey(int v)
{
    return Bgr{static_cast<BYTE>(v), static_cast<BYTE>(v), static_cast<BYTE>(v)};
}

// The padded copy of `source` (edges repeated) and its pixel-doubled output, as the engine
// hands them over.
struct Enlargement {
    // Two extra pixels on each side, the reach of a 5 x 5 window, so that a window centred on an
    // edge pixel of the source still lies inside the copy.
    TestImage padded;
    TestImage output;
    explicit Enlargement(const TestImage& source)
        : padded(source.width() + 4, source.height() + 4), output(2 * source.width(), 2 * source.height())
    {
        // For a source 9 wide the copy is 13 wide: columns 0 to 2 all read source column 0, and
        // columns 10 to 12 all read column 8.
        padded.Fill([&](int32_t x, int32_t y) {
            return source.At(std::clamp(x - 2, 0, source.width() - 1), std::clamp(y - 2, 0, source.height() - 1));
        });
        // The stages replace only some blocks, so whatever they leave alone must already hold the
        // doubled pixel. Output columns 6 and 7 both read source column 3.
        output.Fill([&](int32_t x, int32_t y) { return source.At(x / 2, y / 2); });
    }
    // Works on `output` in place, so a second call would start from processed pixels. The tests
    // that compare variants build a new Enlargement for each run.
    std::vector<BYTE> Run(ImageStage& stage)
    {
        EXPECT_TRUE(stage.Process(padded.View(), output.View()));
        return output.bytes;
    }
};

TEST(Interpolator, FlatAndDitheredAreasKeepTheirBlocks)
{
    TestImage flat(9, 7);
    flat.Fill([](int32_t, int32_t) { return Bgr{10, 200, 90}; });
    // Two greys 20 apart in a checkerboard: the diagonal differences are 0 and the direct
    // ones alike.
    TestImage checker(9, 7);
    // In NeighbourFeaturesAt the four diagonals count as zero, which makes `zeros` 5, and the four
    // direct neighbours share one non-zero integer part, which makes `equalRun` 4.
    checker.Fill([](int32_t x, int32_t y) { return InterpolatorGrey((x + y) % 2 ? 120 : 100); });
    // Luminance range 21 but no channel far enough from its neighbours: blue 60 (< 68),
    // green 12 (< 13), red 24 (< 25).
    TestImage quiet(9, 7);
    // The range comes from 0.114 x 60 + 0.587 x 12 + 0.299 x 24 = 21.06. Each channel stays just
    // under its own activity threshold, so this image checks the per-channel test and not the
    // luminance one.
    quiet.Fill([](int32_t x, int32_t y) { return (x + y) % 3 ? Bgr{100, 100, 100} : Bgr{160, 112, 124}; });
    for (const TestImage* image : {&flat, &checker, &quiet}) {
        Enlargement e(*image);
        // Taken before Run, which overwrites the same buffer.
        const std::vector<BYTE> doubled = e.output.bytes;
        Interpolator2x interpolator;
        EXPECT_EQ(e.Run(interpolator), doubled);
    }
}

TEST(Interpolator, FixedKernelLeansToEachPixelsSideAndClamps)
{
    // Centre 200 with 255 to the left and above, 0 to the right and below.
    float window[25];
    // In tap order index 12 is the centre, 11 and 13 its left and right neighbours, 7 and 17 those
    // above and below.
    std::fill(std::begin(window), std::end(window), 100.0f);
    window[12] = 200;
    window[11] = window[7] = 255;
    window[13] = window[17] = 0;
    // Each array is one output row of two 3-byte pixels. The block writes one channel, so only
    // bytes 0 (left pixel) and 3 (right pixel) are set.
    BYTE top[6] = {};
    BYTE bottom[6] = {};
    Interpolator2x::ApplyFixedKernel(window, OutputBlock{top, bottom});
    // Top-left: 288 + 0.12 x 510 - 0 - 0.02 x 400 = 341.2 -> 255; bottom-right:
    // 288 + 0 - 0.3 x 510 - 8 = 127.0 (just below in floats) -> 126 or 127.
    EXPECT_EQ(top[0], 255);
    // The top-right pixel has one bright near side (above) and one bright far side (left): 288 +
    // 30.6 - 76.5 - 8 = 234.1, truncated to 234.
    EXPECT_EQ(top[3], static_cast<BYTE>(288.0f + 0.12f * 255 - 0.3f * 255 - 8.0f));
    EXPECT_NEAR(bottom[3], 127, 1);
    window[12] = 0;
    Interpolator2x::ApplyFixedKernel(window, OutputBlock{top, bottom});
    EXPECT_EQ(bottom[3], 0); // 0 - 153 - 8 < 0
}

enhtrain::BgrImage Halve(const enhtrain::BgrImage& image)
{
    return enhtrain::HalveByBoxes(image);
}

TestImage FromScene(const enhtrain::BgrImage& scene)
{
    TestImage image(scene.width, scene.height);
    image.Fill([&](int32_t x, int32_t y) {
        const uint8_t* p = scene.Pixel(x, y);
        return Bgr{p[0], p[1], p[2]};
    });
    return image;
}

TEST(FourWideKernels, GiveTheBytesOfTheirScalarTwins)
{
    for (const uint32_t seed : {2001u, 2002u}) {
        const TestImage scene = FromScene(enhtrain::MakeScene(seed, 96, 80));
        Interpolator2xSse simd(Kernels::kSimd);
        Interpolator2xSse twin(Kernels::kScalarTwin);
        EXPECT_EQ(Enlargement(scene).Run(simd), Enlargement(scene).Run(twin)) << seed;

        ClassFilterSse filterSimd(Kernels::kSimd);
        ClassFilterSse filterTwin(Kernels::kScalarTwin);
        // The filter works at the source's own size, so only the padded copies are used here and
        // the doubled outputs stay untouched. The results go to copies of the scene.
        Enlargement a(scene), b(scene);
        TestImage outA = scene, outB = scene; // the filter changes only what it improves
        ASSERT_TRUE(filterSimd.Process(a.padded.View(), outA.View()));
        ASSERT_TRUE(filterTwin.Process(b.padded.View(), outB.View()));
        EXPECT_EQ(outA.bytes, outB.bytes) << seed;
    }
}

TEST(FourWideKernels, SearchFindsThePlainSearchesClass)
{
    // A fixed seed gives the same 2000 feature vectors on every run, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    const std::vector<float> grouped = GroupByFour(&kInterpolatorPrototypes[0][0], kInterpolatorClasses, 8);
    const std::vector<float> groupedFilter = GroupByFour(&kFilterPrototypes[0][0], kFilterClasses, 24);
    for (int i = 0; i < 2000; ++i) {
        float f[24];
        // Values from -2.000 to 2.000 in steps of 0.001: a remainder of 0 gives -2 and 4000 gives
        // 2. The remainder is unsigned, so it becomes an int before 2000 is taken off; otherwise
        // small ones would wrap to huge numbers.
        for (float& v : f)
            v = static_cast<float>(static_cast<int>(random() % 4001) - 2000) / 1000.0f;
        // The interpolator's search reads only the first 8 of the 24 values, the filter's search
        // below reads them all. Both kinds of search get the same two float limits, without which
        // their answers could not be compared.
        const int plain = NearestPlain(f, 8, &kInterpolatorPrototypes[0][0], kInterpolatorClasses, 3, 1e11f, 2.0f);
        for (const Kernels k : {Kernels::kSimd, Kernels::kScalarTwin})
            ASSERT_EQ(NearestByFour(f, 8, grouped.data(), kInterpolatorClasses, 1e11f, 2.0f, k), plain);
        const int plainFilter = NearestPlain(f, 24, &kFilterPrototypes[0][0], kFilterClasses, 12, 9999.9f, 4.0f);
        for (const Kernels k : {Kernels::kSimd, Kernels::kScalarTwin})
            ASSERT_EQ(NearestByFour(f, 24, groupedFilter.data(), kFilterClasses, 9999.9f, 4.0f, k), plainFilter);
    }
}

// The SSE variant rounds where the plain one truncates: the same classes, outputs at most
// one apart.
TEST(Interpolator, SseVariantRoundsWithinOneOfThePlainVariant)
{
    const TestImage scene = FromScene(enhtrain::MakeScene(2003, 96, 80));
    Interpolator2x plain;
    Interpolator2xSse sse(Kernels::kSimd);
    const std::vector<BYTE> a = Enlargement(scene).Run(plain);
    const std::vector<BYTE> b = Enlargement(scene).Run(sse);
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    // A value of 126.6 truncates to 126 and rounds to 127, hence the allowance of one. A block
    // given another class would fail here as soon as one of its bytes moved further than that.
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_LE(std::abs(a[i] - b[i]), 1) << i;
        differing += a[i] != b[i];
    }
    // Shows that the two variants really round differently; without it the test would also pass if
    // neither changed a pixel.
    EXPECT_GT(differing, 0);
}

// The tree variants find a close prototype rather than the closest: their enlargements stay
// near the plain ones.
TEST(Interpolator, TreeVariantsStayCloseToThePlainOnes)
{
    const TestImage scene = FromScene(enhtrain::MakeScene(2004, 96, 80));
    Interpolator2x plain;
    Interpolator2xTree tree;
    const std::vector<BYTE> a = Enlargement(scene).Run(plain);
    const std::vector<BYTE> b = Enlargement(scene).Run(tree);
    const std::vector<BYTE> doubled = Enlargement(scene).output.bytes;
    // `moved` is how far the plain variant departs from pure doubling, `apart` how far the tree
    // variant departs from the plain one. If the plain variant moves the bytes by 1000 in total,
    // the tree may differ by less than 500. When nothing moves the check fails, since 0 is not
    // below 0.
    double moved = 0, apart = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        moved += std::abs(a[i] - doubled[i]);
        apart += std::abs(a[i] - b[i]);
    }
    EXPECT_LT(apart, moved / 2);

    ClassFilterStage plainFilter;
    ClassFilterTree treeFilter;
    Enlargement e(scene), f(scene);
    TestImage outA = scene, outB = scene; // the filter changes only what it improves
    ASSERT_TRUE(plainFilter.Process(e.padded.View(), outA.View()));
    ASSERT_TRUE(treeFilter.Process(f.padded.View(), outB.View()));
    // The same measure for the filter, whose baseline is the scene itself because its output is
    // not enlarged.
    double filterApart = 0, filterMoved = 0;
    for (int32_t y = 0; y < scene.height(); ++y)
        for (int32_t x = 0; x < scene.width(); ++x)
            for (int c = 0; c < 3; ++c) {
                filterApart += std::abs(outA.At(x, y)[c] - outB.At(x, y)[c]);
                filterMoved += std::abs(outA.At(x, y)[c] - scene.At(x, y)[c]);
            }
    EXPECT_LT(filterApart, filterMoved / 2);
}

// A prototype lies at distance 0 from itself, so the search has to reach its own leaf and return
// its own index. Two identical prototypes in a table would make this fail for one of them.
TEST(TreeSearch, FindsEachPrototypeItself)
{
    for (int k = 0; k < kInterpolatorClasses; ++k)
        EXPECT_EQ(NearestInTree(kInterpolatorPrototypes[k], 8, &kInterpolatorPrototypes[0][0], kInterpolatorTree, 9999.9f),
                  k);
    for (int k = 0; k < kFilterClasses; ++k)
        EXPECT_EQ(NearestInTree(kFilterPrototypes[k], 24, &kFilterPrototypes[0][0], kFilterTree, 9999.9f), k);
}

// Peak signal-to-noise ratio over all pixels and the three channels together; higher is closer. If
// every byte were off by 5, the mean square would be 25 and the result 10 x log10(65025 / 25),
// about 34.15 dB.
double Psnr(const enhtrain::BgrImage& truth, const std::function<uint8_t(int32_t x, int32_t y, int c)>& guess)
{
    double squares = 0;
    for (int32_t y = 0; y < truth.height; ++y)
        for (int32_t x = 0; x < truth.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const double d = static_cast<double>(truth.Pixel(x, y)[c]) - guess(x, y, c);
                squares += d * d;
            }
    const double mse = squares / (3.0 * truth.width * truth.height);
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Samples between the four nearest pixels of the half-size image, as the baseline that the trained
// filters must beat.
uint8_t Bilinear(const enhtrain::BgrImage& half, int32_t x, int32_t y, int c)
{
    const auto sample = [&](double u, double v) {
        const double cu = std::clamp(u, 0.0, half.width - 1.0);
        const double cv = std::clamp(v, 0.0, half.height - 1.0);
        const int32_t x0 = static_cast<int32_t>(cu), y0 = static_cast<int32_t>(cv);
        // On the last column x0 is already width - 1, so x1 stays there too and fx is 0; without
        // the limit the read would go one pixel past the row.
        const int32_t x1 = std::min(x0 + 1, half.width - 1), y1 = std::min(y0 + 1, half.height - 1);
        const double fx = cu - x0, fy = cv - y0;
        const auto at = [&](int32_t i, int32_t j) { return static_cast<double>(half.Pixel(i, j)[c]); };
        return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
    };
    // Lines up pixel centres rather than corners: output columns 1 and 2 fall at 0.25 and 0.75
    // between source columns 0 and 1. Column 0 falls at -0.25, which the clamp moves to 0.
    return static_cast<uint8_t>(std::lround(sample((x + 0.5) / 2 - 0.5, (y + 0.5) / 2 - 0.5)));
}

// Scenes the trainer never saw (it uses seeds 1 to 64), halved and enlarged again through
// the module: the trained interpolator must come closer to the originals than pixel
// replication and than bilinear interpolation, by the stated margin in dB.
TEST(TrainedInterpolator, BeatsReplicationAndBilinearOnHeldOutScenes)
{
    constexpr double kMarginDb = 0.5;
    double trained = 0, replicated = 0, bilinear = 0;
    const uint32_t seeds[] = {1000, 1001, 1002, 1003};
    for (const uint32_t seed : seeds) {
        const enhtrain::BgrImage original = enhtrain::MakeScene(seed, 256, 256);
        const enhtrain::BgrImage half = Halve(original);
        const TestImage source = FromScene(half);
        auto api = OpenEngine(source, 1, kVDInterpolate);
        // The destination is four times the half-size image, yet the output is expected at twice
        // its size, as the width check below requires. The PSNR of the trained result relies on
        // this, since it reads the output at the original's coordinates.
        const Processed out =
            ProcessRect(*api, RECT{0, 0, half.width, half.height}, Destination(4 * half.width, 4 * half.height));
        ASSERT_EQ(out.result, 0);
        ASSERT_EQ(out.image.width(), original.width);
        trained += Psnr(original, [&](int32_t x, int32_t y, int c) { return out.image.At(x, y)[c]; });
        replicated += Psnr(original, [&](int32_t x, int32_t y, int c) { return half.Pixel(x / 2, y / 2)[c]; });
        bilinear += Psnr(original, [&](int32_t x, int32_t y, int c) { return Bilinear(half, x, y, c); });
    }
    // The mean is taken over the scenes' decibel values, not over their squared errors, so each
    // scene weighs the same.
    trained /= std::size(seeds);
    replicated /= std::size(seeds);
    bilinear /= std::size(seeds);
    RecordProperty("trained_db", std::to_string(trained));
    RecordProperty("bilinear_db", std::to_string(bilinear));
    RecordProperty("replicated_db", std::to_string(replicated));
    std::printf("mean PSNR: trained %.2f dB, bilinear %.2f dB, replicated %.2f dB\n", trained, bilinear, replicated);
    EXPECT_GT(trained, replicated + kMarginDb);
    EXPECT_GT(trained, bilinear + kMarginDb);
}

} // namespace
} // namespace qx::enhance::test
