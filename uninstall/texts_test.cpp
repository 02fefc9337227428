// The language blocks as data, the block each language chooses, and texts 7 and 9 with their lists.
#include "uninstall/language_blocks.h"
#include "uninstall/list_text.h"

#include "platform/win/language.h"

#include <gtest/gtest.h>

#include <string>

namespace vaskorin {
namespace {

// Counts occurrences that do not overlap: each search resumes behind the last match, so "%s%s"
// holds "%s" twice. An empty part would never end the loop.
size_t Count(std::string_view text, std::string_view part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(LanguageBlocksTest, EveryChosenBlockHasAllItsTextsAndOneListPlaceInTextsSevenAndNine)
{
    const auto blocks = LanguageBlocks();
    ASSERT_EQ(blocks.size(), 26u);
    // The first 25 leave out the closing empty block, which is checked on its own below.
    for (const LanguageBlock& block : blocks.first(25)) {
        SCOPED_TRACE(block.code);
        for (size_t text = 0; text < static_cast<size_t>(Text::Count); ++text)
            EXPECT_STRNE(block.text(static_cast<Text>(text)), "") << text;
        for (Text listed : {Text::SharedFiles, Text::LoadedFiles}) {
            EXPECT_EQ(Count(block.text(listed), "%s"), 1u);
            // One "%s" and one "%" in total together prove that the only percent sign is the
            // list's place.
            EXPECT_EQ(Count(block.text(listed), "%"), 1u) << "no other conversion";
        }
    }
    // Code 0 is also the primary number of the neutral language, which is why the lookup must
    // leave this block out.
    EXPECT_EQ(blocks.back().code, 0);
    EXPECT_STREQ(blocks.back().text(Text::Title), "");
}

// One expectation: the index of the block in table order, not its code, and the character set that
// block needs.
struct Choice {
    LANGID language;
    size_t block;
    uint8_t characterSet;
};

TEST(LanguageBlocksTest, TheSystemLanguageChoosesItsBlock)
{
    const Choice choices[] = {
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 0, 0},
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), 1, 0},
        {MAKELANGID(0x14, SUBLANG_DEFAULT), 2, 0},  // Norwegian: the first of its two blocks
        {MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT), 7, 0},
        {MAKELANGID(LANG_GERMAN, 0x03), 7, 0},
        {MAKELANGID(LANG_FRENCH, SUBLANG_DEFAULT), 8, 0},
        {MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), 10, 128},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), 12, 0},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), 13, 0},
        {MAKELANGID(0x0A, 0x03), 15, 0},             // Spanish: the first of its two blocks
        {MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH_CANADIAN), 19, 0},
        {MAKELANGID(0x1F, SUBLANG_DEFAULT), 24, 0},  // Turkish
        {MAKELANGID(0x36, SUBLANG_DEFAULT), 0, 0},   // not in the table
        {MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), 0, 0},
    };
    const auto blocks = LanguageBlocks();
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.language);
        const LanguageBlock& block = BlockForLanguage(choice.language);
        // Compares addresses, not texts, because two blocks may share a code or hold equal texts;
        // only the position shows that the first match won.
        EXPECT_EQ(&block, &blocks[choice.block]);
        EXPECT_EQ(CharacterSetOf(block), choice.characterSet);
    }
    // None of the choices above leads to block 20, so its character set is checked on the block
    // directly.
    EXPECT_EQ(CharacterSetOf(blocks[20]), 128) << "code 517";
    EXPECT_EQ(blocks[19].code, 516);
    // The Japanese block has an English title, although it asks for character set 128.
    EXPECT_STREQ(blocks[10].text(Text::Title), "Delete Printer Drivers");
}

// Checks only the ending, since that is where this block's text must show its own wording.
TEST(LanguageBlocksTest, EnglishUnitedKingdomEndsTextSevenDifferently)
{
    const std::string text = BlockForLanguage(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK)).text(Text::SharedFiles);
    EXPECT_TRUE(text.ends_with("\nThey will not be removed.")) << text;
}

// A text, the names for its place, and the exact result, line breaks included.
struct ListCase {
    const char* text;
    std::vector<std::string> names;
    const char* expected;
};

// The list brings its own line breaks. With "Used by:\n%s\nDone." and QX7, the break before the
// mark and the list's leading one make an empty line, and so do the two after the name. The name
// "a%s" shows that an inserted name is not searched for a mark, and the second "%s" of that text
// shows that only the first is replaced.
TEST(ListTextTest, TheListTakesThePlaceOfItsMarkAsText)
{
    const ListCase cases[] = {
        {"Used by:\n%s\nDone.", {"QX7"}, "Used by:\n\n- QX7\n\nDone."},
        {"Used by:\n%s\nDone.", {"QX7", "QX5"}, "Used by:\n\n- QX7\n- QX5\n\nDone."},
        // A translation with stray conversions: they stand as written, nothing is read for them.
        {"%d%n %s %s%%", {"a%s"}, "%d%n \n- a%s\n %s%%"},
        {"No place.", {"x"}, "No place.\n- x\n"},
        {"Empty: %s.", {}, "Empty: ."},
    };
    for (const ListCase& c : cases)
        EXPECT_EQ(WithList(c.text, c.names), c.expected) << c.text;
}

} // namespace
} // namespace vaskorin
