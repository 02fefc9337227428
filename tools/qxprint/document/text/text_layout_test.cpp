// Text set in lines and pages, measured in a monospaced face so widths count characters.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gdi/font_files.h"
#include "tools/qxprint/document/text/text_layout.h"

namespace {

using qx::print::TextPage;

class TextLayout : public testing::Test {
protected:
    TextLayout() : measure_(qx::host::FontSpec{u"Courier New", 40}, SIZE{300, 300})
    {
        advance_ = measure_.Width(u"0123456789") / 10;
    }

    // Pages of lines at most `columns` characters wide.
    std::vector<TextPage> Lay(std::u16string_view text, int columns, size_t lines = 100)
    {
        return qx::print::LayOutText(text, measure_, advance_ * columns + advance_ / 2, lines);
    }

    qx::print::TextMeasure measure_;
    LONG advance_ = 0;
};

TEST_F(TextLayout, LinesWrapAtTheLastSpaceThatFitsAndLongWordsBreak)
{
    EXPECT_EQ(Lay(u"aaaa bbbb cccc", 9), (std::vector<TextPage>{{u"aaaa bbbb", u"cccc"}}));
    EXPECT_EQ(Lay(u"abcdefghijkl", 5), (std::vector<TextPage>{{u"abcde", u"fghij", u"kl"}}));
    EXPECT_EQ(Lay(u"ab     cd", 4), (std::vector<TextPage>{{u"ab", u"cd"}}));
    EXPECT_EQ(Lay(u"one\n\ntwo\n", 10), (std::vector<TextPage>{{u"one", u"", u"two"}}));
    EXPECT_EQ(Lay(u"\tx\ty", 20), (std::vector<TextPage>{{u"        x       y"}}));
}

TEST_F(TextLayout, PagesHoldTheirLinesAndFormFeedsStartNewOnes)
{
    EXPECT_EQ(Lay(u"1\n2\n3\n4\n5", 10, 2), (std::vector<TextPage>{{u"1", u"2"}, {u"3", u"4"}, {u"5"}}));
    EXPECT_EQ(Lay(u"a\fb\f", 10), (std::vector<TextPage>{{u"a"}, {u"b"}}));
    EXPECT_EQ(Lay(u"1\n2\n\f3", 10, 2), (std::vector<TextPage>{{u"1", u"2"}, {u"3"}})) << "a full page, then a form feed";
    EXPECT_EQ(Lay(u"1\n\f2\n\n\f3", 10, 2), (std::vector<TextPage>{{u"1"}, {u"2", u""}, {u"3"}}));
    EXPECT_EQ(Lay(u"1\f\f2", 10), (std::vector<TextPage>{{u"1"}, {u""}, {u"2"}})) << "two form feeds leave a blank page";
    EXPECT_EQ(Lay(u"", 10), (std::vector<TextPage>{{u""}}));
}

// Faces of both kinds of combining mark: DejaVu Sans Mono gives a mark a place of its own, as
// wide as a letter's, and Noto Sans Mono gives it none. Each is named by its file, so that the
// lines are laid out in that face whatever else is installed.
struct MarkFace {
    const char* name;
    std::u16string family;
    const char* file;
};

void PrintTo(const MarkFace& face, std::ostream* out)
{
    *out << face.name;
}

class MarkedLines : public testing::TestWithParam<MarkFace> {
protected:
    void SetUp() override
    {
        const auto file = qx::gdi::InstalledFontFile(GetParam().file);
        if (!file)
            GTEST_SKIP() << GetParam().file << " is not installed";
        qx::gdi::AddPrivateFontFile(GetParam().family, *file);
        measure_ = std::make_unique<qx::print::TextMeasure>(qx::host::FontSpec{GetParam().family, 40}, SIZE{300, 300});
        cell_ = measure_->Advance(u'a');
    }

    std::vector<TextPage> Lay(std::u16string_view text, int columns)
    {
        return qx::print::LayOutText(text, *measure_, static_cast<LONG>((cell_ * columns + cell_ / 2) / 64), 100);
    }

    // The line is drawn as these letters, with each of its two marks' ink in the cell of this
    // column.
    void ExpectDrawn(std::u16string_view line, std::u16string_view letters, int column)
    {
        const qx::print::DrawnLine drawn = qx::print::LineToDraw(line, *measure_);
        EXPECT_EQ(drawn.letters, letters);
        ASSERT_EQ(drawn.marks.size(), 2u);
        for (const qx::print::DrawnLine::Mark& mark : drawn.marks) {
            const auto ink = measure_->Ink(mark.mark);
            ASSERT_TRUE(ink);
            EXPECT_GE(mark.at + ink->left, cell_ * column) << "U+" << std::hex << unsigned(mark.mark);
            EXPECT_LE(mark.at + ink->right, cell_ * (column + 1)) << "U+" << std::hex << unsigned(mark.mark);
        }
    }

    std::unique_ptr<qx::print::TextMeasure> measure_;
    int64_t cell_ = 0;
};

// A combining mark after a letter is drawn on that letter, its ink in the letter's cell: it
// takes no room in the line, and no line breaks before it.
TEST_P(MarkedLines, AMarkOnALetterTakesNoRoomInItsLine)
{
    EXPECT_EQ(Lay(u"aq\u0301aa", 4), (std::vector<TextPage>{{u"aq\u0301aa"}}));
    EXPECT_EQ(Lay(u"aaaq\u0301\u0301a", 4), (std::vector<TextPage>{{u"aaaq\u0301\u0301", u"a"}}));
    ExpectDrawn(u"aq\u0303\u0308a", u"aqa", 1);
}

// A mark with no letter before it, at a line's start or left at its head where the line wraps
// at a space, keeps a place of its own, as over a space, and the letters after it stay
// unmarked.
TEST_P(MarkedLines, AMarkThatBeginsALineKeepsAPlaceOfItsOwn)
{
    EXPECT_EQ(Lay(u"\u0301cd", 3), (std::vector<TextPage>{{u"\u0301cd"}}));
    EXPECT_EQ(Lay(u"\u0301cd", 2), (std::vector<TextPage>{{u"\u0301c", u"d"}}));
    EXPECT_EQ(Lay(u"ab \u0301cd", 3), (std::vector<TextPage>{{u"ab", u"\u0301cd"}}));
    ExpectDrawn(u"\u0301\u0308cd", u" cd", 0);
}

INSTANTIATE_TEST_SUITE_P(Faces, MarkedLines,
                         testing::Values(MarkFace{"DejaVuSansMono", u"DejaVu Sans Mono", "DejaVuSansMono.ttf"},
                                         MarkFace{"NotoSansMono", u"Noto Sans Mono", "NotoSansMono-Regular.ttf"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
