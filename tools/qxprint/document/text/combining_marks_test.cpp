// Letters and their combining marks joined where the joined character prints, and characters
// stored whole kept whole: told which characters the faces have, so that the cases hold
// whatever fonts a machine has.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tools/qxprint/document/text/combining_marks.h"

namespace {

using qx::print::Composed;

bool EveryFace(char32_t)
{
    return true;
}

// Faces without the Hangul syllables past the first (as Droid Sans Fallback) or the Greek
// capital omega with tonos, and so without U+AC01 or U+038F.
bool FewFaces(char32_t c)
{
    return !(c > 0xAC00 && c <= 0xD7A3) && c != 0x038F;
}

TEST(CombiningMarks, ALetterAndItsMarksJoinWhereTheJoinedCharacterPrints)
{
    const struct {
        std::u16string stored;
        std::u16string inEveryFace;
        std::u16string inFewFaces;
    } cases[] = {
        {u"cafe\u0301 A\u030A", u"caf\u00E9 \u00C5", u"caf\u00E9 \u00C5"},
        {u"q\u0303", u"q\u0303", u"q\u0303"},                  // no character holds both
        {u"a\u0302\u0323", u"\u1EAD", u"\u1EAD"},              // marks stored out of their order
        {u"\u00EA\u0323", u"\u1EC7", u"\u1EC7"},               // a letter stored with one mark, then another
        {u"e\u0301\u0301", u"\u00E9\u0301", u"\u00E9\u0301"},  // the mark left over stays a mark
        {u"\u1100\u1161", u"\uAC00", u"\uAC00"},               // conjoining jamo and their syllable
        {u"\u1100\u1161\u11A8", u"\uAC01", u"\u1100\u1161\u11A8"},
        {u"\uAC00\u11A8", u"\uAC01", u"\uAC00\u11A8"},
        {u"\u03A9\u0301", u"\u038F", u"\u03A9\u0301"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Composed(c.stored, EveryFace), c.inEveryFace) << testing::PrintToString(c.stored);
        EXPECT_EQ(Composed(c.stored, FewFaces), c.inFewFaces) << testing::PrintToString(c.stored);
    }
    EXPECT_EQ(Composed(u"e\u0301", [](char32_t c) { return c != u'\u00E9'; }), u"e\u0301")
        << "a face without the joined letter";
}

// Characters that normal form C would replace or split (composition exclusions, canonical
// singletons) stay as stored, alone and with marks after them, and a text never grows.
TEST(CombiningMarks, ACharacterStoredWholeIsNeverSplit)
{
    for (const std::u16string stored : {u"\u0958", u"\uFB2C", u"\u212B", u"\u2126", u"\u2000", u"\u0F73",
                                        u"\u2126\u0301", u"\u212B\u0323", u"\u0958\u0301", u"e\u0340",
                                        u"\U0001D15E", u"\u0915\u093C"}) {
        EXPECT_EQ(Composed(stored, EveryFace), stored) << testing::PrintToString(stored);
        EXPECT_EQ(Composed(u"x" + stored + u"y", EveryFace), u"x" + stored + u"y");
    }
}

TEST(CombiningMarks, NothingIsAskedOfTheFacesWhereNothingJoins)
{
    const auto none = [](char32_t) -> bool { throw std::logic_error("asked"); };
    EXPECT_EQ(Composed(u"plain text, caf\u00E9, q\u0303, \U0001F600, \uFB2C", none),
              u"plain text, caf\u00E9, q\u0303, \U0001F600, \uFB2C");
}

} // namespace
