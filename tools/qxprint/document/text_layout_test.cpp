// Text set in lines and pages, measured in a monospaced face so widths count characters.
#include <gtest/gtest.h>

#include "tools/qxprint/document/text_layout.h"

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

// A combining mark that the face gives a place of its own, as a monospaced face does, is
// drawn on its letter instead: it takes no room in the line, and no line breaks before it.
// One that begins a line has no letter to go on, and keeps its place.
TEST_F(TextLayout, AMarkOnALetterTakesNoRoomInItsLine)
{
    EXPECT_EQ(Lay(u"aq\u0301aa", 4), (std::vector<TextPage>{{u"aq\u0301aa"}}));
    EXPECT_EQ(Lay(u"aaaq\u0301\u0301a", 4), (std::vector<TextPage>{{u"aaaq\u0301\u0301", u"a"}}));

    const int64_t letter = measure_.Advance(u'a');
    ASSERT_EQ(measure_.Advance(u'\u0301'), letter) << "the mark has a place of its own in the face";
    const qx::print::DrawnLine drawn = qx::print::LineToDraw(u"aq\u0301\u0308a", measure_);
    EXPECT_EQ(drawn.letters, u"aqa");
    ASSERT_EQ(drawn.marks.size(), 2u);
    for (const auto& [mark, at] : drawn.marks)
        EXPECT_EQ(at, letter) << "drawn on the q, the second letter";
    EXPECT_EQ(qx::print::LineToDraw(u"\u0301a", measure_).letters, u"\u0301a");
    EXPECT_TRUE(qx::print::LineToDraw(u"\u0301a", measure_).marks.empty());
}

} // namespace
