// Combining marks and characters stored whole, printed by the host's program as a person runs
// it, under a font configuration of the test's own. The text face (Liberation Mono, for
// Courier New) has no combining marks: fontconfig links them from the first face that has
// them, here the face of the kind tried, DejaVu Sans Mono, which gives a mark a place of its
// own, or Noto Sans Mono, which gives it none. Beside it only the faces ./dev installs are
// seen, so which characters print is the same on every machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/font_files.h"
#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"
#include "tests/support/named_faces.h"
#include "tools/qxprint/job/page_drawing.h"

namespace {

struct LinkedFace {
    const char* name;
    const char* family;
    const char* file;
    const char* folder; // under /usr/share/fonts/truetype
};

void PrintTo(const LinkedFace& face, std::ostream* out)
{
    *out << face.name;
}

using Columns = std::set<uint32_t>;

// One printed line read back: the columns its letters ink, from a little above the letters'
// top (a round letter's overshoot) down through its descenders, and the columns inked above
// them, where marks and tall letters' ascenders are. The rasteriser may set a dot or two
// differently from one line to the next, so lines are compared by the columns they ink.
struct PrintedLine {
    Columns letters;
    Columns above;
};

// Text pages as the job is read back, at 300 dots an inch: a letter's cell, a line's height
// and where an x's ink starts in its cell, from the text face itself (the same face wherever
// the marks come from).
struct TextCells {
    uint32_t cell;
    uint32_t lineHeight;
    uint32_t xInkLeft;
};

TextCells CellsOfTextPages()
{
    const qx::print::PageArea area{};
    const qx::print::TextStyle style = qx::print::TextFileStyle(area);
    qx::print::TextMeasure measure(style.font, area.resolution);
    return {static_cast<uint32_t>(measure.Advance(u'x') / 64), static_cast<uint32_t>(style.lineHeight),
            static_cast<uint32_t>(measure.Ink(u'x')->left / 64)};
}

bool Inked(const std::vector<uint8_t>& shades, uint32_t x)
{
    return shades[x] < 255;
}

class PrintedPage {
public:
    PrintedPage(const qx::test::InkLevels& page, const TextCells& cells)
        : page_(page), cells_(cells), shades_(page.Width())
    {
        for (top_ = 0; top_ < page_.Height() && !InkedRow(top_); ++top_) {
        }
    }

    // Line n, a line's height below the one before; the first line's letters are the page's
    // first ink.
    PrintedLine Line(uint32_t n)
    {
        constexpr uint32_t kOvershoot = 2;
        const uint32_t letters = top_ + n * cells_.lineHeight - kOvershoot;
        PrintedLine line;
        for (uint32_t y = letters - cells_.lineHeight * 3 / 10; y < letters + cells_.lineHeight * 7 / 10; ++y) {
            page_.ShadeRow(0, y, shades_.data(), page_.Width());
            for (uint32_t x = 0; x < page_.Width(); ++x)
                if (Inked(shades_, x))
                    (y < letters ? line.above : line.letters).insert(x);
        }
        return line;
    }

private:
    bool InkedRow(uint32_t y)
    {
        page_.ShadeRow(0, y, shades_.data(), page_.Width());
        return std::any_of(shades_.begin(), shades_.end(), [](uint8_t shade) { return shade < 255; });
    }

    const qx::test::InkLevels& page_;
    TextCells cells_;
    std::vector<uint8_t> shades_;
    uint32_t top_ = 0;
};

Columns Shifted(const Columns& columns, uint32_t by)
{
    Columns shifted;
    for (const uint32_t x : columns)
        shifted.insert(x + by);
    return shifted;
}

// The columns in [left, right).
Columns Between(const Columns& columns, uint32_t left, uint32_t right)
{
    return Columns(columns.lower_bound(left), columns.lower_bound(right));
}

// The lines of the page, in order; a line of 34 characters fills an A6 card's line, so the
// last wraps at the space before its mark, and its mark begins the line after.
constexpr const char* kMarkedLines[] = {"xqx", "xq\u0303x", "cd", "\u0301cd",
                                         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa \u0301cd"};

class HostMarks : public testing::TestWithParam<LinkedFace> {
protected:
    void SetUp() override
    {
        if (!qx::gdi::InstalledFontFile(GetParam().file))
            GTEST_SKIP() << GetParam().family << " (" << GetParam().file << ") is not installed: ./dev installs it";
        qx::test::FontFiles faces = qx::test::DevFaces();
        faces.push_back(std::string(GetParam().folder) + "/" + GetParam().file);
        config_ = dir_.File("fonts.conf", qx::test::NamedFacesConfig(faces, GetParam().family));
    }

    qx::e2e::ProcessRun Print(std::vector<std::string> arguments)
    {
        qx::e2e::Launch launch = qx::e2e::Command(QX_PRINT_HOST, qx::e2e::Small(std::move(arguments)), dir_.Path(),
                                                  dir_ / "root");
        launch.environment = {{"FONTCONFIG_FILE", config_}};
        return qx::e2e::RunProcess(launch);
    }

    qx::e2e::HostDirectory dir_{"marks"};
    std::string config_;
};

// A mark after a letter prints on it, its ink in the letter's cell, and the letters stay where
// they are without it; a mark that begins a line, and one left at a line's head where the line
// wraps, prints in a cell of its own, and the letter after it is unmarked.
TEST_P(HostMarks, AMarkPrintsOnItsLetterOrInAPlaceOfItsOwn)
{
    std::string text;
    for (const char* line : kMarkedLines)
        text += std::string(line) + "\n";
    const qx::e2e::ProcessRun run = Print({"--port", "job.prn", dir_.File("marks.txt", text)});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<qx::test::InkLevels> pages = qx::e2e::PagesOf(qx::e2e::FileBytes(dir_ / "job.prn"));
    ASSERT_EQ(pages.size(), 1u);
    const TextCells cells = CellsOfTextPages();
    PrintedPage page(pages[0], cells);
    const PrintedLine plain = page.Line(0), tilde = page.Line(1), letters = page.Line(2), headed = page.Line(3),
                      wrapped = page.Line(5);
    ASSERT_FALSE(plain.letters.empty());
    const uint32_t left = *plain.letters.begin() - cells.xInkLeft; // where the lines start
    const auto cell = [&](uint32_t n) { return std::pair{left + n * cells.cell, left + (n + 1) * cells.cell}; };

    EXPECT_EQ(tilde.letters, plain.letters) << "the mark moved the letters";
    EXPECT_TRUE(plain.above.empty());
    EXPECT_FALSE(tilde.above.empty());
    EXPECT_EQ(Between(tilde.above, cell(1).first, cell(1).second), tilde.above) << "the tilde is not in the q's cell";

    EXPECT_EQ(headed.letters, Shifted(letters.letters, cells.cell)) << "the letters after the mark are not one cell on";
    EXPECT_FALSE(Between(headed.above, cell(0).first, cell(0).second).empty()) << "the mark has no cell of its own";
    EXPECT_TRUE(Between(headed.above, cell(1).first, cell(1).second).empty()) << "the mark is on the c";
    EXPECT_EQ(Between(headed.above, cell(2).first, UINT32_MAX), Shifted(letters.above, cells.cell)) << "the d's ascender";

    EXPECT_EQ(wrapped.letters, headed.letters) << "a mark at the head of a wrapped line";
    EXPECT_EQ(wrapped.above, headed.above) << "a mark at the head of a wrapped line";
}

// Characters stored whole print as stored, and letters join with their marks only where the
// joined character prints: Hangul jamo that make a syllable no face has (U+AC01) print as
// jamo, U+0958 as the one box it is (no face has it, nor the two it would split into), U+FB2C
// whole. A watermark of 20 of each is taken, its count of characters as stored.
TEST_P(HostMarks, CharactersStoredWholePrintAsStored)
{
    std::string watermark;
    for (int i = 0; i < 20; ++i)
        watermark += "\uFB2C\u0958";
    const std::string text = dir_.File("stored.txt", "\u1100\u1161\u11A8 \u0958\uFB2C\n");
    const qx::e2e::ProcessRun run = Print({"--port", "job.prn", "--watermark", watermark, text});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("of " + text + ", which print as empty boxes: U+1161, U+0958\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("this character of the watermark, which prints as an empty box: U+0958\n"),
              std::string::npos)
        << run.err;
    for (const char* joined : {"U+AC01", "U+0915", "U+093C", "U+05E9"})
        EXPECT_EQ(run.err.find(joined), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Faces, HostMarks,
                         testing::Values(LinkedFace{"DejaVuSansMono", "DejaVu Sans Mono", "DejaVuSansMono.ttf", "dejavu"},
                                         LinkedFace{"NotoSansMono", "Noto Sans Mono", "NotoSansMono-Regular.ttf", "noto"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
