// What the print host puts on paper, run as a person runs it and read back from the job's
// bytes: text pages and form feeds, a booklet's paper and sheet pictures, a poster's
// watermark across its sheets, a watermark over a photo, characters the text face lacks, and
// letters with combining marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_run.h"
#include "tests/support/named_faces.h"
#include "tools/qxprint/document/images/rgb_image.h"

namespace {

// The host in this program links faces from those ./dev installs alone, whatever else the
// machine has.
[[maybe_unused]] const testing::Environment* const kFaces =
    testing::AddGlobalTestEnvironment(new qx::test::NamedFaces(qx::test::DevFaces()));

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
    for (uint32_t y = top; y < bottom && y < picture.height; ++y) {
        // A row walked through a pointer: the sanitizers' build keeps every call a call.
        const uint8_t* pixel = picture.Pixel(0, y);
        for (uint32_t x = 0; x < picture.width; ++x, pixel += 3)
            dark += pixel[0] < 128;
    }
    return dark;
}

// Row y of a page's four inks as levels, `width` colour dots each, into `levels` (four rows
// one after the other); each ink's full level into `full`, and blocks of eight dots that hold
// some ink marked in `inkedBlocks`, which is cleared first.
void InkRows(const qx::test::InkLevels& page, uint32_t y, uint32_t width, std::vector<unsigned>& levels,
             std::array<unsigned, 4>& full, std::vector<uint8_t>& inkedBlocks)
{
    levels.resize(size_t{4} * width);
    inkedBlocks.assign((width + 7) / 8, 0);
    for (int ink = 0; ink < 4; ++ink)
        full[static_cast<size_t>(ink)] =
            page.LevelRow(ink, y, levels.data() + static_cast<size_t>(ink) * width, width, inkedBlocks.data());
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
        const qx::print::RgbImage picture = qx::e2e::ReadPicture(dir_ / "pages" / ("page" + std::to_string(side) + ".png"));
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

// Where a page is inked, to at most kInkReach colour dots from a dot of ink: the letters
// whole through the grey watermark's scattered dots.
constexpr int kInkReach = 3;

struct InkedArea {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> on;

    InkedArea(uint32_t w, uint32_t h) : width(w), height(h), on(size_t{w} * h, 0) {}
    // Adds a page's ink, at (left, top) of the area and shrunk `shrink` times.
    void Add(const qx::test::InkLevels& page, uint32_t left, uint32_t top, uint32_t shrink)
    {
        // The page is read a row of levels at a time, its blocks without ink skipped.
        const uint32_t inked = page.InkedWidth();
        std::vector<unsigned> levels;
        std::array<unsigned, 4> full{};
        std::vector<uint8_t> inkedBlocks;
        for (uint32_t y = 0; y < page.Height(); ++y) {
            InkRows(page, y, inked, levels, full, inkedBlocks);
            const unsigned* row = levels.data();
            for (uint32_t block = 0; block < inkedBlocks.size(); ++block) {
                if (inkedBlocks[block] == 0)
                    continue;
                for (uint32_t x = block * 8; x < std::min(inked, block * 8 + 8); ++x)
                    if ((row[x] | row[inked + x] | row[2 * inked + x] | row[3 * inked + x]) != 0)
                        Ink((left + x) / shrink, (top + y) / shrink);
            }
        }
    }
    // Dots inked in both over dots inked in either.
    double Overlap(const InkedArea& other) const
    {
        size_t both = 0, either = 0;
        const uint8_t* mine = on.data();
        const uint8_t* theirs = other.on.data();
        for (size_t i = 0; i < on.size() && i < other.on.size(); ++i) {
            both += mine[i] && theirs[i];
            either += mine[i] || theirs[i];
        }
        return either != 0 ? double(both) / double(either) : 0;
    }
    size_t Count() const { return size_t(std::count(on.begin(), on.end(), 1)); }

private:
    void Ink(uint32_t x, uint32_t y)
    {
        uint8_t* area = on.data();
        for (int dy = -kInkReach; dy <= kInkReach; ++dy)
            for (int dx = -kInkReach; dx <= kInkReach; ++dx) {
                const int64_t px = int64_t{x} + dx, py = int64_t{y} + dy;
                if (px >= 0 && py >= 0 && px < width && py < height)
                    area[size_t(py) * width + size_t(px)] = 1;
            }
    }
};

// Along a sheet's edge, which of its rows (or columns) hold ink within `depth` dots of the
// edge: 0 left, 1 right, 2 top, 3 bottom, the page `width` x `height` dots.
std::vector<uint8_t> InkAlongEdge(const qx::test::InkLevels& page, int edge, uint32_t width, uint32_t height,
                                  uint32_t depth)
{
    const bool side = edge < 2;
    std::vector<uint8_t> along(side ? height : width, 0);
    const uint32_t first = edge % 2 == 0 ? 0 : (side ? width : height) - depth;
    for (uint32_t i = 0; i < along.size(); ++i)
        for (uint32_t d = first; d < first + depth && !along[i]; ++d)
            for (int ink = 0; ink < 4 && !along[i]; ++ink) {
                const uint32_t x = side ? d : i, y = side ? i : d;
                along[i] = y < page.Height() && page.Coverage(ink, x, y) > 0;
            }
    return along;
}

// How well the ink along two edges meets: positions inked on both (within kInkReach) over
// positions inked on either; 1 where neither holds ink.
double EdgesMeet(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    const auto near = [](const std::vector<uint8_t>& along, size_t i) {
        for (size_t j = i >= size_t{kInkReach} ? i - kInkReach : 0; j <= i + kInkReach && j < along.size(); ++j)
            if (along[j])
                return true;
        return false;
    };
    size_t both = 0, either = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        both += near(a, i) && near(b, i);
        either += near(a, i) || near(b, i);
    }
    return either != 0 ? double(both) / double(either) : 1;
}

// A poster of N x N sheets with a watermark prints every sheet, and the sheets laid side by
// side, each tile of the page where its sheet's rows start, hold one watermark: shrunk N
// times it covers the watermark of the same page printed whole, the letters joining across
// the seams.
TEST_F(HostPrints, APostersWatermarkJoinsAcrossItsSheets)
{
    const std::string blank = dir_.File("blank.txt", " \n");
    std::vector<std::pair<const char*, uint32_t>> posters;
#ifdef QX_SAMPLE_POSTERS
    posters = {{"QX7", 2}, {"QX5", 3}};
#else
    for (const char* model : {"QX7", "QX5"})
        for (uint32_t n = 2; n <= 5; ++n)
            posters.emplace_back(model, n);
#endif
    for (const auto& [model, n] : posters) {
        SCOPED_TRACE(std::string(model) + ", " + std::to_string(n) + " x " + std::to_string(n));
        const std::vector<std::string_view> page = {"--model", model, "--paper", "A6 Card", "--quality", "draft",
                                                    "--watermark", "CONFIDENTIAL", blank};
        const auto whole = Print(page).pages;
        ASSERT_EQ(whole.size(), 1u);
        std::vector<std::string_view> poster = page;
        const std::string size = std::to_string(n);
        poster.insert(poster.end(), {"--poster", size});
        const auto record = qx::e2e::PreparedRecord(poster);
        ASSERT_TRUE(record);
        const auto sheets = Print(poster).pages;
        ASSERT_EQ(sheets.size(), size_t{n} * n);
        // A tile of the poster's page, in colour dots on its sheet (300 an inch).
        const uint32_t tileWidth = record->pdmLogPrintableWidth / n * n * 300 / record->pdmLogXRes;
        const uint32_t tileHeight = record->pdmLogPrintableHeight / n * n * 300 / record->pdmLogYRes;
        const uint32_t width = std::max(whole[0].InkedWidth(), tileWidth);
        const uint32_t height = std::max(whole[0].Height(), tileHeight);
        InkedArea expected(width, height), joined(width, height);
        expected.Add(whole[0], 0, 0, 1);
        for (uint32_t sheet = 0; sheet < sheets.size(); ++sheet)
            joined.Add(sheets[sheet], sheet % n * tileWidth, sheet / n * tileHeight, n);
        EXPECT_GT(expected.Count(), 50000u) << "a watermark across the page";
        EXPECT_GT(joined.Overlap(expected), 0.7);
        // Across each seam the letters go on where they left off.
        size_t crossings = 0;
        for (uint32_t sheet = 0; sheet < sheets.size(); ++sheet) {
            const uint32_t column = sheet % n, row = sheet / n;
            for (const bool right : {true, false}) {
                if ((right && column + 1 == n) || (!right && row + 1 == n))
                    continue;
                const uint32_t next = right ? sheet + 1 : sheet + n;
                const auto leaving = InkAlongEdge(sheets[sheet], right ? 1 : 3, tileWidth, tileHeight, 4);
                const auto entering = InkAlongEdge(sheets[next], right ? 0 : 2, tileWidth, tileHeight, 4);
                crossings += std::ranges::count(leaving, 1) > 10;
                EXPECT_GT(EdgesMeet(leaving, entering), 0.7) << "from sheet " << sheet + 1 << " to " << next + 1;
            }
        }
        EXPECT_GE(crossings, n) << "the text crosses seams";
    }
}

// A poster is its document's first page, all of it: a watermark on the first page alone
// prints on every sheet of the poster, as a watermark on every page does.
TEST_F(HostPrints, APosterIsWatermarkedWholeWhenOnlyTheFirstPageIs)
{
    const std::string blank = dir_.File("blank.txt", " \n");
    for (const size_t n : {2, 3}) {
        const std::string size = std::to_string(n);
        SCOPED_TRACE(size + " x " + size);
        const std::vector<std::string_view> poster = {"--paper", "A6 Card", "--quality", "draft", "--poster", size,
                                                      "--watermark", "CONFIDENTIAL", blank};
        std::vector<std::string_view> firstPage = poster;
        firstPage.push_back("--watermark-first-page");
        const auto everyPage = Print(poster).pages;
        const auto firstPageOnly = Print(firstPage).pages;
        ASSERT_EQ(firstPageOnly.size(), everyPage.size());
        size_t inked = 0;
        for (size_t sheet = 0; sheet < everyPage.size(); ++sheet) {
            SCOPED_TRACE("sheet " + std::to_string(sheet + 1));
            const qx::test::Ink ink = qx::e2e::InkOf(firstPageOnly[sheet]);
            inked += ink.dots > 0;
            EXPECT_EQ(ink.amount, qx::e2e::InkOf(everyPage[sheet]).amount);
        }
        EXPECT_GE(inked, n) << "the watermark across the poster's sheets";
    }
}

// Colour dots whose ink differs between two pages, within the box of the first that both
// pages cover, and the box of those dots.
qx::test::Ink Differences(const qx::test::InkLevels& a, const qx::test::InkLevels& b)
{
    qx::test::Ink differences;
    const uint32_t width = std::min(a.Width(), b.Width()), height = std::min(a.Height(), b.Height());
    // Read a row of levels at a time: a dot's coverage is its level over the full level.
    std::vector<unsigned> levelsA, levelsB;
    std::array<unsigned, 4> fullA{}, fullB{};
    std::vector<uint8_t> blocksA, blocksB;
    for (uint32_t y = 0; y < height; ++y) {
        InkRows(a, y, width, levelsA, fullA, blocksA);
        InkRows(b, y, width, levelsB, fullB, blocksB);
        const unsigned* rowA = levelsA.data();
        const unsigned* rowB = levelsB.data();
        const uint8_t* inkedA = blocksA.data();
        const uint8_t* inkedB = blocksB.data();
        for (uint32_t x = 0; x < width; ++x) {
            if (inkedA[x / 8] == 0 && inkedB[x / 8] == 0)
                continue;
            for (size_t ink = 0; ink < 4; ++ink) {
                const size_t at = ink * width + x;
                if (double(rowA[at]) / double(fullA[ink]) != double(rowB[at]) / double(fullB[ink])) {
                    ++differences.dots;
                    differences.left = std::min(differences.left, x);
                    differences.top = std::min(differences.top, y);
                    differences.right = std::max(differences.right, x + 1);
                    differences.bottom = std::max(differences.bottom, y + 1);
                    break;
                }
            }
        }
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
// watermark alike. Printed as the face's missing-character boxes, they would ink exactly as a
// line of characters none of the faces seen has (U+0378, which Unifont has, but the program
// sees only the faces ./dev installs); those still print as boxes and are named on standard
// error, and an emoji is named apart as two boxes (the driver draws one UTF-16 unit at a time).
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
    EXPECT_NE(last_.err.find("no installed font has this character of " + (dir_ / "line.txt").string() +
                             ", which prints as an empty box: U+0378\n"),
              std::string::npos)
        << last_.err;
    EXPECT_NE(last_.err.find("this character of " + (dir_ / "line.txt").string() + " prints as two empty boxes"),
              std::string::npos)
        << last_.err;
    EXPECT_NE(last_.err.find("this character of the watermark, which prints as an empty box: U+0378\n"), std::string::npos)
        << last_.err;
}

// A letter stored with a combining mark after it ("e" then U+0301, as some systems and editors
// store "é") prints as the one character that holds both, in a text and a watermark alike: the
// job is byte for byte that of the precomposed text. A mark no character composes with its
// letter ("q" then U+0301) is drawn on that letter, above it, and takes no place of its own.
TEST_F(HostPrints, ALetterAndItsCombiningMarkPrintAsOneCharacter)
{
    const auto job = [&](const std::string& text, const std::string& watermark) {
        TextInk(text, {"--watermark", watermark});
        return FileBytes(dir_ / "job.prn");
    };
    const std::vector<uint8_t> precomposed = job("caf\u00E9 na\u00EFve \u00C5\n", "caf\u00E9");
    EXPECT_EQ(job("cafe\u0301 nai\u0308ve A\u030A\n", "caf\u00E9"), precomposed) << "in the text";
    EXPECT_EQ(job("caf\u00E9 na\u00EFve \u00C5\n", "cafe\u0301"), precomposed) << "in the watermark";

    const qx::test::Ink letters = TextInk("qq\n");
    const qx::test::Ink marked = TextInk("q\u0301q\n");
    EXPECT_EQ(marked.left, letters.left);
    EXPECT_EQ(marked.right, letters.right) << "the mark took a place of its own";
    EXPECT_LT(marked.top, letters.top) << "the mark is not above the letters";
    EXPECT_GT(marked.dots, letters.dots);
}

} // namespace
