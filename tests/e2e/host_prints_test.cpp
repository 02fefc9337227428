// What the print host puts on paper, run as a person runs it and read back from the job's
// bytes: text pages and form feeds, a booklet's paper and sheet pictures, a watermark over a
// photo, and characters the text face lacks.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_run.h"
#include "tools/qxprint/rgb_image.h"

namespace {

using qx::e2e::FileBytes;
using qx::e2e::HostRun;
using qx::e2e::RunHost;

class HostPrints : public testing::Test {
protected:
    // Prints into job.prn; what the host said and the job's pages.
    struct Printed {
        HostRun run;
        std::vector<qx::test::InkLevels> pages;
    };
    Printed Print(std::vector<std::string_view> arguments)
    {
        const std::string port = (dir_ / "job.prn").string();
        arguments.insert(arguments.end(), {"--port", port});
        Printed printed{RunHost(arguments), {}};
        EXPECT_EQ(printed.run.status, 0) << printed.run.err;
        if (printed.run.status == 0)
            printed.pages = qx::e2e::PagesOf(FileBytes(port));
        return printed;
    }

    // The ink of a one-page job of this text on an A6 card.
    qx::test::Ink TextInk(const std::string& text, std::vector<std::string_view> more = {})
    {
        const std::string file = dir_.File("line.txt", text);
        std::vector<std::string_view> arguments = {"--paper", "A6 Card", "--quality", "draft", file};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const Printed printed = Print(arguments);
        last_ = printed.run;
        return printed.pages.size() == 1 ? qx::e2e::InkOf(printed.pages[0]) : qx::test::Ink{};
    }

    static std::string Lines(size_t count)
    {
        std::string text;
        for (size_t n = 1; n <= count; ++n)
            text += "line " + std::to_string(n) + "\n";
        return text;
    }

    qx::e2e::HostDirectory dir_{"prints"};
    HostRun last_;
};

// A text page filled to its last line, each line ended, then a form feed: the form feed ends
// that page and the text after it starts the next, with no blank page between. One more line
// overflows the page, so the form feed then ends the second page.
TEST_F(HostPrints, AFullTextPageBeforeAFormFeedAddsNoBlankPage)
{
    struct Case {
        const char* model;
        const char* paper;
        size_t linesPerPage;
    };
    for (const Case& c : {Case{"QX7", "Letter", 53}, Case{"QX5", "Index Card 3x5 in", 20}}) {
        SCOPED_TRACE(c.paper);
        for (const size_t lines : {c.linesPerPage, c.linesPerPage + 1}) {
            const std::string text = dir_.File("feed.txt", Lines(lines) + "\fafter the form feed\n");
            const Printed printed = Print({"--model", c.model, "--paper", c.paper, "--quality", "draft", text});
            const size_t expected = lines == c.linesPerPage ? 2 : 3;
            ASSERT_EQ(printed.pages.size(), expected) << lines << " lines";
            for (const auto& page : printed.pages)
                EXPECT_GT(qx::e2e::InkOf(page).amount[0], 0) << "every page holds text";
        }
    }
}

// A booklet prints on a paper of the driver's choosing, and the host says which to load:
// Letter pages on Tabloid, A4 on A3, papers without a larger sheet on Letter, the QX5's A5 on
// A4.
TEST_F(HostPrints, ABookletSaysWhichPaperToLoad)
{
    struct Case {
        const char* model;
        const char* paper;
        const char* sheet;
    };
    const std::string text = dir_.File("page.txt", "a page\n");
    for (const Case& c : {Case{"QX7", "Letter", "Tabloid"}, Case{"QX7", "A4", "A3"}, Case{"QX7", "A3", "Letter"},
                          Case{"QX7", "A6 Card", "Letter"}, Case{"QX5", "A5", "A4"}}) {
        SCOPED_TRACE(std::string(c.model) + " " + c.paper);
        const Printed printed = Print({"--model", c.model, "--paper", c.paper, "--quality", "draft", "--booklet", text});
        EXPECT_NE(printed.run.err.find("qxprint: note: a booklet of " + std::string(c.paper) + " pages prints on " +
                                       c.sheet + " sheets, two pages to a side: load " + c.sheet + " paper\n"),
                  std::string::npos)
            << printed.run.err;
    }
    EXPECT_EQ(Print({"--paper", "Letter", "--quality", "draft", text}).run.err, "") << "no note without a booklet";
}

// Dark dots in rows [top, bottom) of a picture.
size_t DarkDots(const qx::print::RgbImage& picture, uint32_t top, uint32_t bottom)
{
    size_t dark = 0;
    for (uint32_t y = top; y < bottom && y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x)
            dark += picture.Pixel(x, y)[0] < 128;
    return dark;
}

// A booklet's picture is a whole sheet side as printed: nine A5 pages padded to twelve make
// three A4 sheets, six sides, each picture the whole sheet with each page in its own half, the
// padding halves blank.
TEST_F(HostPrints, ABookletsPicturesAreWholeSheets)
{
    std::string text;
    for (int page = 1; page <= 9; ++page)
        text += (page > 1 ? "\f" : "") + std::string(30, 'W') + " " + std::to_string(page) + "\n";
    const std::string pages = (dir_ / "pages").string();
    const Printed printed =
        Print({"--paper", "A5", "--quality", "draft", "--booklet", dir_.File("nine.txt", text), "--png-pages", pages});
    EXPECT_EQ(printed.pages.size(), 6u);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "pages" / "page7.png"));
    size_t inkedHalves = 0;
    for (size_t side = 1; side <= 6; ++side) {
        SCOPED_TRACE("side " + std::to_string(side));
        const qx::print::RgbImage picture = qx::print::ReadImage(dir_ / "pages" / ("page" + std::to_string(side) + ".png"));
        // A4 at 300 dots an inch, as the driver gives its size in tenths of a millimetre.
        ASSERT_NEAR(picture.width, 2480, 1);
        ASSERT_NEAR(picture.height, 3507, 1);
        const uint32_t fold = picture.height / 2;
        for (const uint32_t half : {0u, 1u}) {
            const size_t dark = DarkDots(picture, half * fold, (half + 1) * fold);
            inkedHalves += dark > 0;
            EXPECT_TRUE(dark == 0 || dark > 500) << "a page's text whole in its half";
        }
        EXPECT_EQ(DarkDots(picture, fold - 20, fold + 20), 0u) << "nothing on the fold";
        const double ink = qx::e2e::InkOf(printed.pages[side - 1]).amount[0];
        EXPECT_NEAR(static_cast<double>(DarkDots(picture, 0, picture.height)), ink, 1 + ink * 0.2);
    }
    EXPECT_EQ(inkedHalves, 9u);
}

// Colour dots whose ink differs between two pages, within the box of the first that both
// pages cover, and the box of those dots.
qx::test::Ink Differences(const qx::test::InkLevels& a, const qx::test::InkLevels& b)
{
    qx::test::Ink differences;
    const uint32_t width = std::min(a.Width(), b.Width()), height = std::min(a.Height(), b.Height());
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int ink = 0; ink < 4; ++ink)
                if (a.Coverage(ink, x, y) != b.Coverage(ink, x, y)) {
                    ++differences.dots;
                    differences.left = std::min(differences.left, x);
                    differences.top = std::min(differences.top, y);
                    differences.right = std::max(differences.right, x + 1);
                    differences.bottom = std::max(differences.bottom, y + 1);
                    break;
                }
    return differences;
}

// A watermark goes onto the page after its content and darkens what lies under it: over a
// light photo that fills the page its letters differ from the photo alone, across the page
// where the watermark lies on blank paper. Darkening keeps the darker of the two, so a photo
// darker than the watermark's light grey (0xE0) is left as it is.
TEST_F(HostPrints, AWatermarkDarkensALightPhotoUnderIt)
{
    qx::print::RgbImage light{90, 128, std::vector<uint8_t>(size_t{90} * 128 * 3, 245)};
    const std::string photo = dir_.Png("light.png", light);
    const std::vector<std::string_view> card = {"--paper", "A6 Card", "--quality", "draft"};
    const auto page = [&](std::vector<std::string_view> more) {
        more.insert(more.begin(), card.begin(), card.end());
        Printed printed = Print(more);
        EXPECT_EQ(printed.pages.size(), 1u);
        return printed.pages.empty() ? qx::test::InkLevels({}, std::vector<size_t>{1}) : std::move(printed.pages[0]);
    };
    const qx::test::Ink onPaper = qx::e2e::InkOf(page({dir_.File("blank.txt", " \n"), "--watermark", "DRAFT"}));
    ASSERT_GT(onPaper.dots, 0u);
    const qx::test::Ink marked = Differences(page({photo}), page({photo, "--watermark", "DRAFT"}));
    EXPECT_GT(marked.dots, onPaper.dots / 4) << "the watermark's letters over the photo";
    EXPECT_NEAR(marked.left, onPaper.left, 8);
    EXPECT_NEAR(marked.right, onPaper.right, 8);
    EXPECT_NEAR(marked.top, onPaper.top, 8);
    EXPECT_NEAR(marked.bottom, onPaper.bottom, 8);
}

bool SameInk(const qx::test::Ink& a, const qx::test::Ink& b)
{
    return a.dots == b.dots && a.amount == b.amount && a.left == b.left && a.right == b.right;
}

// Characters the text face (Liberation Mono) lacks print in an installed face that has them:
// CJK from Droid Sans Fallback, a full em wide, and Hebrew from DejaVu, in the text and in a
// watermark alike. Printed as the face's missing-character boxes, they would ink exactly as
// a line of characters no face has; those still print as boxes and are named on standard
// error, an emoji among them (the driver draws one UTF-16 unit at a time).
TEST_F(HostPrints, CharactersTheFaceLacksPrintFromAFaceThatHasThem)
{
    const std::string cjk = "\u4E2D\u6587\u5B57\u4E2D\u6587\u5B57\n";
    const std::string boxes = "\u0378\u0378\u0378\u0378\u0378\u0378\n";
    const qx::test::Ink boxed = TextInk(boxes);
    ASSERT_GT(boxed.dots, 0u) << "the missing-character boxes ink";
    EXPECT_NE(last_.err.find("U+0378"), std::string::npos) << last_.err;

    const qx::test::Ink printed = TextInk(cjk);
    EXPECT_FALSE(SameInk(printed, boxed)) << "CJK printed as boxes";
    EXPECT_GT(printed.Width(), boxed.Width() * 3 / 2) << "CJK glyphs are a full em wide, the mono face's 0.6 em";
    EXPECT_EQ(last_.err.find("warning"), std::string::npos) << last_.err;

    EXPECT_FALSE(SameInk(TextInk("\u05E9\u05DC\u05D5\u05DD\u05E9\u05DC\n"), boxed)) << "Hebrew printed as boxes";

    const qx::test::Ink boxedMark = TextInk("x\n", {"--watermark", "\u0378\u0378\u0378"});
    EXPECT_FALSE(SameInk(TextInk("x\n", {"--watermark", "\u6C34\u5370\u6C34"}), boxedMark)) << "a CJK watermark as boxes";

    TextInk("smile \xF0\x9F\x98\x80 and \u0378\n", {"--watermark", "\u0378"});
    EXPECT_NE(last_.err.find("of " + (dir_ / "line.txt").string() +
                             ", which print as empty boxes (two for each past U+FFFF): U+1F600, U+0378\n"),
              std::string::npos)
        << last_.err;
    EXPECT_NE(last_.err.find("this character of the watermark, which prints as an empty box: U+0378\n"), std::string::npos)
        << last_.err;
}

} // namespace
