// The watermark's two options as they print, over a light picture that fills the page: the
// letters spread over the page's width, and the watermark printed beneath the page's content,
// which then covers it. Content darker than the watermark would hide it either way: the
// picture is lighter. Each page is kept as a picture beside the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "kmd/default_record.h"
#include "platform/host/drawing.h"
#include "platform/window/headless.h"
#include "tests/e2e/backend_job.h"
#include "tests/support/ink_levels.h"

namespace qx::e2e::watermark_options {
namespace {

constexpr char16_t kPrinter[] = u"QX7 watermark options";
constexpr SHORT kCardPaper = 267;
constexpr WORD kHorizontal = 0x1000;
constexpr WORD kSpread = 0x200;
constexpr WORD kBeneath = 0x800;
constexpr COLORREF kGrey = 0x808080;
// Ink is compared in blocks of colour dots: the halftone places single dots differently
// wherever the levels differ a little, a block's share of ink does not.
constexpr uint32_t kBlock = 8;
constexpr double kMarkedBy = 0.1;

// Pale colours, every channel lighter than the watermark's grey: a soft diagonal from cream
// to sky blue.
qx::host::Image LightPicture()
{
    constexpr LONG kSide = 64;
    qx::host::Image image = qx::host::Image::Blank(kSide, kSide, BMF_24BPP);
    for (LONG y = 0; y < kSide; ++y)
        for (LONG x = 0; x < kSide; ++x) {
            const int t = int((x + y) * 20 / (2 * kSide - 2)); // 0..20
            BYTE* pixel = image.bits.data() + size_t(y) * size_t(image.stride) + size_t(x) * 3;
            pixel[0] = BYTE(225 + t); // blue
            pixel[1] = BYTE(240); // green
            pixel[2] = BYTE(250 - t); // red
        }
    return image;
}

// How dark each block of a page's inked width is: its inks' coverage, each counted whole,
// averaged.
struct Darkness {
    uint32_t columns = 0, rows = 0;
    std::vector<double> blocks;

    explicit Darkness(const qx::test::InkLevels& page)
        : columns(page.InkedWidth() / kBlock), rows(page.Height() / kBlock), blocks(size_t(columns) * rows, 0.0)
    {
        // Rows are walked through pointers, and paper (255) adds nothing: the sanitizers' build
        // keeps every vector index a call.
        std::vector<uint8_t> shades(size_t(columns) * kBlock);
        const uint8_t* shade = shades.data();
        for (uint32_t y = 0; y < rows * kBlock; ++y) {
            double* row = blocks.data() + size_t(y / kBlock) * columns;
            for (int ink = 0; ink < 4; ++ink) {
                page.ShadeRow(ink, y, shades.data(), columns * kBlock);
                for (uint32_t x = 0; x < columns * kBlock; ++x)
                    if (shade[x] != 255)
                        row[x / kBlock] += (255 - shade[x]) / 255.0;
            }
        }
        for (double& block : blocks)
            block /= double(kBlock * kBlock);
    }
};

// The blocks of `marked` darker than those of `plain`, and the columns they span.
struct Marks {
    size_t blocks = 0;
    uint32_t left = UINT32_MAX, right = 0;
    uint32_t Span() const { return right > left ? right - left : 0; }
};

Marks MarksOf(const Darkness& plain, const Darkness& marked)
{
    Marks marks;
    for (uint32_t row = 0; row < std::min(plain.rows, marked.rows); ++row)
        for (uint32_t column = 0; column < std::min(plain.columns, marked.columns); ++column)
            if (marked.blocks[size_t(row) * marked.columns + column] -
                    plain.blocks[size_t(row) * plain.columns + column] >
                kMarkedBy) {
                ++marks.blocks;
                marks.left = std::min(marks.left, column);
                marks.right = std::max(marks.right, column + 1);
            }
    return marks;
}

// The page as far as it is inked, as a person sees it from arm's length: each pixel the mean
// of a square of colour dots, cyan, magenta and yellow taking their share of red, green and
// blue away, black of all three.
qx::window::Picture PictureOf(const qx::test::InkLevels& page)
{
    constexpr uint32_t kSquare = 8;
    const uint32_t width = page.InkedWidth() / kSquare, height = page.Height() / kSquare;
    qx::window::Picture picture{int(width), int(height), {}};
    std::vector<double> sums(size_t(width) * height * 3, 0.0);
    std::vector<uint8_t> blackShades(size_t(width) * kSquare), colourShades(blackShades.size());
    // Rows are walked through pointers: the sanitizers' build keeps every vector index a call.
    const uint8_t* black = blackShades.data();
    const uint8_t* colour = colourShades.data();
    for (uint32_t y = 0; y < height * kSquare; ++y) {
        page.ShadeRow(0, y, blackShades.data(), width * kSquare);
        double* row = sums.data() + size_t(y / kSquare) * width * 3;
        for (int channel = 0; channel < 3; ++channel) {
            page.ShadeRow(channel + 1, y, colourShades.data(), width * kSquare);
            for (uint32_t x = 0; x < width * kSquare; ++x)
                row[x / kSquare * 3 + size_t(channel)] += black[x] * colour[x] / 255.0;
        }
    }
    picture.rgb.resize(sums.size());
    std::ranges::transform(sums, picture.rgb.begin(),
                           [](double sum) { return uint8_t(sum / (kSquare * kSquare) + 0.5); });
    return picture;
}

class WatermarkOptions : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::engine::test::InstallPrinter(kPrinter, u"KV QX7 Series Printer"); }

    // The light picture over the whole printable page, with a grey "DRAFT" of these settings
    // (none without), decoded.
    qx::test::InkLevels Page(std::optional<WORD> watermark) const
    {
        PRIVDEVMODE record = kmdtest::LetterRecord();
        record.pdmPrintQuality = 0;
        record.dm.dmPaperSize = kCardPaper;
        record.pdmPaperSizeCopy = kCardPaper;
        record.pdmTargetPaper = kCardPaper;
        if (watermark) {
            record.pdmFlags |= kJobFlagWatermark;
            record.pdmWatermarkFlags = *watermark;
            record.pdmWatermarkColor = kGrey;
            record.pdmWatermarkStyle = 1;
            record.pdmWatermarkSize = 24;
            SetWatermarkWords(record, u"Arial", u"DRAFT");
        } else {
            record.pdmFlags &= static_cast<WORD>(~kJobFlagWatermark);
        }
        const std::optional<PRIVDEVMODE> prepared = printer_.Prepared(record);
        EXPECT_TRUE(prepared.has_value());
        const auto picture = std::make_shared<const qx::host::Image>(LightPicture());
        const qx::e2e::JobOutcome outcome =
            printer_.Print(prepared.value_or(record), 1, [&](qx::host::Job& job, int) {
                const GDIINFO& info = job.GdiInfo();
                job.StretchBlt(picture, {0, 0, LONG(info.ulHorzRes), LONG(info.ulVertRes)});
            });
        EXPECT_TRUE(outcome.ended);
        const auto components = qx::test::RasterComponents(outcome.bytes);
        const uint16_t dpi = components.empty() ? 300 : components.back().xResolution;
        const auto rowBytes = qx::test::PlaneRowBytes(components, 8 * dpi, dpi);
        qx::test::DecodedJob job = qx::e2e::Decoded(outcome.bytes, rowBytes);
        EXPECT_EQ(job.pages.size(), 1u);
        return qx::test::InkLevels(job.pages.empty() ? qx::test::DecodedPage{} : std::move(job.pages[0]), rowBytes);
    }

    static void Keep(const qx::test::InkLevels& page, const char* name)
    {
        EXPECT_TRUE(qx::window::MatchesPicture(PictureOf(page), std::filesystem::path(QX_SNAPSHOT_DIR) / name));
    }

    qx::e2e::BackEndPrinter printer_{kPrinter, QX_TEST_DRIVER_DIR};
};

// Printed after the page's content, the watermark darkens the light picture where its letters
// lie; printed beneath it, the picture covers it and the page is the picture alone. Close
// together the letters take the middle of the line; spread, they reach almost from one side of
// the page to the other.
TEST_F(WatermarkOptions, EachOptionOverALightPicture)
{
    const qx::test::InkLevels plain = Page(std::nullopt);
    const qx::test::Ink ink = qx::test::InkOf(plain);
    ASSERT_TRUE(ink.left == 0 && ink.top == 0 && ink.bottom == plain.Height()) << "the picture fills the page";
    const Darkness picture(plain);
    const uint32_t across = ink.right / kBlock;

    const qx::test::InkLevels over = Page(kHorizontal);
    Keep(over, "watermark_over_picture");
    const Marks close = MarksOf(picture, Darkness(over));
    EXPECT_GT(close.blocks, 40u) << "the letters show over the picture";
    EXPECT_LT(close.Span(), across / 2);

    const qx::test::InkLevels beneath = Page(kHorizontal | kBeneath);
    Keep(beneath, "watermark_beneath_picture");
    EXPECT_EQ(MarksOf(picture, Darkness(beneath)).blocks, 0u) << "the picture covers the letters";

    const qx::test::InkLevels spread = Page(kHorizontal | kSpread);
    Keep(spread, "watermark_spread_over_picture");
    const Marks wide = MarksOf(picture, Darkness(spread));
    EXPECT_GT(wide.Span(), across * 3 / 4) << "the letters spread over the page";
    EXPECT_NEAR(double(wide.blocks), double(close.blocks), double(close.blocks) / 4) << "the same letters, apart";
}

} // namespace
} // namespace qx::e2e::watermark_options
