// Pictures of the jobs that print on another paper than their pages' (an oversize page's
// halves, poster and pages several to a sheet; a booklet): each is pictured on the sheet that
// prints, its raster placed by that sheet's margins as a plain job on that paper places the
// same raster, sent to the same positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_run.h"
#include "tests/support/pcl_job_decoder.h"
#include "tools/qxprint/document/images/image_reading.h"

namespace {

using qx::e2e::FileBytes;
using qx::e2e::HostRun;
using qx::e2e::RunHost;
using qx::print::RgbImage;

// Where a page's ink lies in its picture against where it lies in the page's raster, and the
// picture's size.
struct Placement {
    long across = 0;
    long down = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The bounds of the picture's ink: every pixel not white.
qx::e2e::Ink InkOfPicture(const RgbImage& picture)
{
    qx::e2e::Ink ink;
    // Pixels are walked through a pointer, a white row (most of a sheet) passed over by one
    // comparison and an inked one read from each end to its first ink: the sanitizers' build
    // keeps every call a call.
    const size_t rowBytes = size_t{picture.width} * 3;
    const std::vector<uint8_t> paper(rowBytes, 255);
    const auto white = [](const uint8_t* pixel) { return pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255; };
    const uint8_t* row = picture.rgb.data();
    for (uint32_t y = 0; y < picture.height; ++y, row += rowBytes) {
        if (std::memcmp(row, paper.data(), rowBytes) == 0)
            continue;
        uint32_t first = 0;
        while (white(row + size_t{first} * 3))
            ++first;
        uint32_t last = picture.width - 1;
        while (white(row + size_t{last} * 3))
            --last;
        ink.left = std::min(ink.left, first);
        ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, last + 1);
        ink.bottom = std::max(ink.bottom, y + 1);
    }
    return ink;
}

class HostSheetPictures : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::e2e::DrawTextAsGlyphs(); }

    // Prints the text with pictures into pages/ at draft; the job's pages read back.
    std::vector<qx::test::InkLevels> Print(const std::string& model, std::vector<std::string_view> arguments)
    {
        const std::string job = (dir_ / "job.prn").string();
        const std::string pictures = (dir_ / "pages").string();
        arguments.insert(arguments.end(),
                         {"--model", model, "--quality", "draft", "--port", job, "--png-pages", pictures, text_});
        run_ = RunHost(arguments);
        EXPECT_EQ(run_.status, 0) << run_.err;
        return run_.status == 0 ? qx::e2e::PagesOf(FileBytes(job)) : std::vector<qx::test::InkLevels>{};
    }

    std::filesystem::path PicturePath(size_t page) const
    {
        return dir_ / "pages" / ("page" + std::to_string(page) + ".png");
    }

    RgbImage Picture(size_t page) const { return qx::e2e::ReadPicture(PicturePath(page)); }

    // A sheet's picture is megabytes: where only its size counts, its header is read alone.
    qx::print::reading::ImageSize PictureSize(size_t page) const
    {
        return qx::print::reading::ReadImageSize(PicturePath(page));
    }

    // The first page's ink in its picture against its raster, its picture read once.
    Placement FirstPagePlacement(const std::vector<qx::test::InkLevels>& pages) const
    {
        if (pages.empty()) {
            ADD_FAILURE() << "no page";
            return {};
        }
        const qx::e2e::Ink raster = qx::e2e::InkOf(pages.front());
        const RgbImage picture = Picture(1);
        const qx::e2e::Ink pictured = InkOfPicture(picture);
        EXPECT_GT(raster.dots, 0u) << "ink on the first page";
        EXPECT_EQ(pictured.Width(), raster.Width());
        EXPECT_EQ(pictured.Height(), raster.Height());
        return {long{pictured.left} - long{raster.left}, long{pictured.top} - long{raster.top}, picture.width,
                picture.height};
    }

    // Where the printer is sent along `axis` ('X' across, 'Y' down) for the first page's first
    // raster row, in colour dots: the last position given before it.
    long StartAt(char axis) const
    {
        std::optional<long> start;
        size_t pages = 0;
        qx::test::DecodeEachPage(
            FileBytes((dir_ / "job.prn").string()),
            [](std::span<const uint8_t> configuration) {
                return qx::test::PlaneRowBytes(qx::test::ComponentsOf(configuration), kRowBound, kColourResolution);
            },
            [&](qx::test::DecodedPage&& page, std::span<const size_t>) {
                for (const qx::test::CursorMove& move : page.moves)
                    if (pages == 0 && move.axis == axis && move.row == 0 && move.unitsPerInch > 0)
                        start = move.value * kColourResolution / move.unitsPerInch;
                ++pages;
            });
        EXPECT_TRUE(start.has_value()) << "the first page's rows are sent to a place along " << axis;
        return start.value_or(0);
    }

    static constexpr long kColourResolution = 300;
    static constexpr uint32_t kRowBound = 5100;

    qx::e2e::HostDirectory dir_{"sheet-pictures"};
    std::string text_ = dir_.File("text.txt", "Sheets\nas they print\fand a second page\n");
    HostRun run_;
};

// An A2 or C size page's halves, poster and pages several to a sheet print on an A3 or
// Tabloid sheet with the position commands of a plain job on it: the raster is pictured
// where a plain job's picture places it, at the sheet's margins, and the picture is the
// sheet's size.
TEST_F(HostSheetPictures, AnOversizePagesSheetIsPlacedAsAPlainJobsOnThatPaper)
{
    struct Case {
        const char* oversize;
        const char* sheet;
        std::vector<std::string_view> layout;
    };
#ifdef QX_SAMPLE_SHEETS
    const Case cases[] = {{"A2", "A3", {}}, {"C Size Sheet (17x22 in)", "Tabloid", {"--poster", "2"}}};
#else
    const Case cases[] = {{"A2", "A3", {}},
                          {"A2", "A3", {"--pages-per-sheet", "2"}},
                          {"A2", "A3", {"--orientation", "landscape"}},
                          {"C Size Sheet (17x22 in)", "Tabloid", {}},
                          {"C Size Sheet (17x22 in)", "Tabloid", {"--poster", "2"}}};
#endif
    text_ = dir_.File("page.txt", "One page\nas it prints\n");
    // The plain jobs' pictures, by their arguments: each printed once.
    std::map<std::vector<std::string_view>, Placement> plainJobs;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oversize) + (c.layout.empty() ? "" : " " + std::string(c.layout.front())));
        std::vector<std::string_view> plain = {"--paper", c.sheet};
        if (!c.layout.empty() && c.layout.front() == "--orientation")
            plain.insert(plain.end(), c.layout.begin(), c.layout.end());
        if (!plainJobs.contains(plain))
            plainJobs[plain] = FirstPagePlacement(Print("QX7", plain));
        const Placement& expected = plainJobs[plain];
        std::vector<std::string_view> arguments = {"--paper", c.oversize};
        arguments.insert(arguments.end(), c.layout.begin(), c.layout.end());
        const Placement placed = FirstPagePlacement(Print("QX7", arguments));
        EXPECT_EQ(placed.across, expected.across);
        EXPECT_EQ(placed.down, expected.down);
        EXPECT_EQ(placed.width, expected.width);
        EXPECT_EQ(placed.height, expected.height);
    }
}

// A booklet's side is placed across its sheet as a plain job's picture on that paper places
// the same raster (down it, each half goes where the printer is sent for it), portrait or
// landscape, and is that sheet's size.
TEST_F(HostSheetPictures, ABookletsSheetIsPlacedAsAPlainJobsOnThatPaper)
{
    struct Case {
        const char* model;
        const char* page;
        const char* sheet;
        const char* orientation;
    };
#ifdef QX_SAMPLE_SHEETS
    const Case cases[] = {{"QX5", "Index Card 3x5 in", "Letter", "portrait"}};
#else
    const Case cases[] = {{"QX7", "Letter", "Tabloid", "portrait"},
                          {"QX7", "A4", "A3", "landscape"},
                          {"QX5", "Index Card 3x5 in", "Letter", "portrait"}};
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.page + " " + c.orientation);
        const Placement expected =
            FirstPagePlacement(Print(c.model, {"--paper", c.sheet, "--orientation", c.orientation}));
        const Placement placed =
            FirstPagePlacement(Print(c.model, {"--paper", c.page, "--orientation", c.orientation, "--booklet"}));
        EXPECT_EQ(placed.across, expected.across);
        EXPECT_EQ(placed.width, expected.width);
        EXPECT_EQ(placed.height, expected.height);
    }
}

// On the QX5 a booklet of pages smaller than half a Letter sheet prints on Letter sheets,
// whose rows are wider than two of its pages side by side: every side is pictured whole.
TEST_F(HostSheetPictures, AQx5BookletOfSmallPagesIsPicturedOnItsLetterSheets)
{
    Print("QX5", {"--paper", "Letter"});
    const auto letter = PictureSize(1);
#ifdef QX_SAMPLE_SHEETS
    const char* const papers[] = {"Envelope Monarch"};
#else
    const char* const papers[] = {"Index Card 3x5 in", "Hagaki Postcard", "Envelope Monarch"};
#endif
    for (const char* paper : papers) {
        SCOPED_TRACE(paper);
        const auto pages = Print("QX5", {"--paper", paper, "--booklet"});
        ASSERT_EQ(pages.size(), 2u) << run_.err;
        for (size_t n = 0; n < pages.size(); ++n) {
            SCOPED_TRACE("side " + std::to_string(n + 1));
            EXPECT_NE(run_.out.find("page" + std::to_string(n + 1) + ".png"), std::string::npos) << run_.out;
            const RgbImage picture = Picture(n + 1);
            EXPECT_EQ(picture.width, letter.width);
            EXPECT_EQ(picture.height, letter.height);
            EXPECT_EQ(InkOfPicture(picture).Width(), qx::e2e::InkOf(pages[n]).Width());
        }
    }
}

// On the QX5 an envelope or a photo card is fed the same way round whichever way its page is
// turned (a landscape page turned right, where a card's is turned left), and the printer is
// sent to the same row for either: the picture puts the raster at that row, as it prints.
TEST_F(HostSheetPictures, AQx5PagesRasterIsPicturedAtTheRowItPrintsAtEitherWayRound)
{
#ifdef QX_SAMPLE_SHEETS
    const char* const papers[] = {"Envelope DL", "A6 Card"};
#else
    const char* const papers[] = {"Envelope DL", "Envelope #10",     "Envelope A2",         "Envelope C5",
                                  "Envelope C6", "Envelope Monarch", "Photo Card 4.4x6 in", "A6 Card"};
#endif
    text_ = dir_.File("page.txt", "One page\nas it prints\n");
    for (const char* paper : papers)
        for (const char* orientation : {"portrait", "landscape"}) {
            SCOPED_TRACE(std::string(paper) + " " + orientation);
            const auto pages = Print("QX5", {"--paper", paper, "--orientation", orientation});
            ASSERT_FALSE(pages.empty()) << run_.err;
            const long start = StartAt('Y');
            EXPECT_EQ(FirstPagePlacement(pages).down, start);
        }
}

// The printer is sent to the same place for a page of either orientation, the driver turning
// a landscape page's raster: the pictures place it alike, on papers turned either way for
// landscape, and on those whose side margins differ by a dot.
TEST_F(HostSheetPictures, ALandscapePagesRasterIsPicturedWhereAPortraitPagesIs)
{
#ifdef QX_SAMPLE_SHEETS
    const std::pair<const char*, const char*> papers[] = {{"QX7", "B5 (JIS)"}};
#else
    const std::pair<const char*, const char*> papers[] = {
        {"QX7", "B5 (JIS)"}, {"QX5", "Hagaki Postcard"}, {"QX5", "Envelope DL"}};
#endif
    text_ = dir_.File("page.txt", "One page\nas it prints\n");
    for (const auto& [model, paper] : papers) {
        SCOPED_TRACE(std::string(model) + " " + paper);
        const Placement portrait = FirstPagePlacement(Print(model, {"--paper", paper}));
        const long across = StartAt('X');
        const long down = StartAt('Y');
        const Placement landscape = FirstPagePlacement(Print(model, {"--paper", paper, "--orientation", "landscape"}));
        EXPECT_EQ(StartAt('X'), across);
        EXPECT_EQ(StartAt('Y'), down);
        EXPECT_EQ(landscape.across, portrait.across);
        EXPECT_EQ(landscape.down, portrait.down);
        EXPECT_EQ(landscape.width, portrait.width);
        EXPECT_EQ(landscape.height, portrait.height);
    }
}

} // namespace
