/*
 * Checks the CS and CSi string exports in the build where CSiChar is UTF-16, running many cases
 * through both widths. Expected texts are written once as 8-bit literals, and Latin1 widens them
 * for comparison with the 16-bit results. Buffers prefilled with '#' show where a bounded write
 * stopped. The tokeniser keeps its position between calls, per thread and per character width, so
 * its calls depend on their order.
 */
#include "common/csstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <string>

namespace {

static_assert(sizeof(CSiChar) == 2, "the default build works on UTF-16");

// Each byte as the character of the same value.
std::u16string Latin1(const char* s)
{
    std::u16string wide;
    // The step through unsigned char matters where char is signed: \xE9 would otherwise widen to
    // 0xFFE9 instead of 0x00E9.
    for (; *s != 0; ++s)
        wide += static_cast<char16_t>(static_cast<unsigned char>(*s));
    return wide;
}

TEST(CSStringTest, BoundedCopyAlwaysTerminatesWithinTheGivenSize)
{
    struct Case {
        DWORD size;
        const char* expected;
    };
    const Case cases[] = {{1, ""}, {2, "h"}, {4, "hel"}, {5, "hell"}, {6, "hello"}, {50, "hello"}};
    for (const Case& c : cases) {
        char narrow[8];
        char16_t wide[8];
        std::fill(std::begin(narrow), std::end(narrow), '#');
        std::fill(std::begin(wide), std::end(wide), u'#');
        // Keeps the case of 50 inside the 8-character arrays; it runs as size 8, still more than
        // "hello" needs.
        const DWORD size = std::min<DWORD>(c.size, 8);
        EXPECT_EQ(CSStrncpy(narrow, "hello", size), narrow);
        EXPECT_STREQ(narrow, c.expected);
        EXPECT_EQ(CSiStrncpy(wide, u"hello", size), wide);
        EXPECT_EQ(std::u16string(wide), Latin1(c.expected));
        // At size 8 the arrays have no element past the end to inspect.
        if (size < 8) {
            EXPECT_EQ(narrow[size], '#') << "wrote past the given size";
            EXPECT_EQ(wide[size], u'#') << "wrote past the given size";
        }
    }
    // With size 0 there is no room even for the terminator, so nothing may be written.
    char untouched[2] = {'#', '#'};
    CSStrncpy(untouched, "abc", 0);
    EXPECT_EQ(untouched[0], '#');
}

TEST(CSStringTest, CompareIsUnsignedAndCaseBlindWhenAsked)
{
    struct Case {
        const char* a;
        const char* b;
        int32_t exact;
        int32_t blind;
    };
    // 0xE9 ranks above 0x7F only when compared unsigned. '_' (0x5F) lies between the upper-case
    // and lower-case letters, so "_" against "a" shows the direction of folding: to lower case it
    // gives -1, to upper case it would give 1.
    const Case cases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "abd", -1, -1},
        {"abd", "abc", 1, 1},
        {"ABC", "abc", -1, 0},
        {"Qeltac32.DLL", "QELTAC32.dll", 1, 0},
        {"ab", "abc", -1, -1},
        {"a\xE9", "a\x7F", 1, 1},
        {"", "", 0, 0},
        {nullptr, "", 0, 0},
        {"_", "a", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.a ? c.a : "null") << " vs " << c.b);
        EXPECT_EQ(CSStrcmp(c.a, c.b), c.exact);
        EXPECT_EQ(CSStrcmpi(c.a, c.b), c.blind);
        // Latin1 dereferences its argument, so the null case goes through the 8-bit set alone.
        if (c.a != nullptr) {
            EXPECT_EQ(CSiStrcmp(Latin1(c.a).c_str(), Latin1(c.b).c_str()), c.exact);
            EXPECT_EQ(CSiStrcmpi(Latin1(c.a).c_str(), Latin1(c.b).c_str()), c.blind);
        }
    }
    EXPECT_EQ(CSStrncmp("abcX", "abcY", 3), 0);
    EXPECT_EQ(CSStrncmp("abcX", "abcY", 4), -1);
    EXPECT_EQ(CSStrncmpi("ABCx", "abcY", 3), 0);
    EXPECT_EQ(CSiStrncmpi(u"ABCx", u"abcY", 4), -1);
    // As a signed 16-bit value 0xFFFF would be -1 and rank below 1.
    EXPECT_EQ(CSiStrcmp(u"\xFFFF", u"\x0001"), 1);
}

TEST(CSStringTest, CopyAppendSearchAndLength)
{
    char16_t buffer[32];
    EXPECT_EQ(CSiStrcpy(buffer, u"Print"), buffer);
    EXPECT_EQ(CSiStrcat(buffer, u" Services"), buffer);
    EXPECT_EQ(std::u16string(buffer), u"Print Services");
    EXPECT_EQ(CSiStrlen(buffer), 14u);
    EXPECT_EQ(CSiStrlen(nullptr), 0u);
    // In "Print Services" the letter r stands at 1 and 8 and the terminator at 14, where a search
    // for u'\0' ends.
    EXPECT_EQ(CSiStrchr(buffer, u'r'), buffer + 1);
    EXPECT_EQ(CSiStrrchr(buffer, u'r'), buffer + 8);
    EXPECT_EQ(CSiStrchr(buffer, u'z'), nullptr);
    EXPECT_EQ(CSiStrchr(buffer, u'\0'), buffer + 14);
    EXPECT_EQ(CSiStrstr(buffer, u"Serv"), buffer + 6);
    // An empty search text matches at the start, because a comparison over zero characters is
    // equal.
    EXPECT_EQ(CSiStrstr(buffer, u""), buffer);
    EXPECT_EQ(CSiStrstr(buffer, u"Servicez"), nullptr);

    char narrow[16];
    CSStrcpy(narrow, "ab");
    CSStrcat(narrow, "cd");
    EXPECT_STREQ(narrow, "abcd");
    EXPECT_EQ(CSStrlen(narrow), 4u);
    EXPECT_EQ(CSStrstr(narrow, "cd"), narrow + 2);
}

TEST(CSStringTest, TokensSplitAtAnyDelimiter)
{
    // This must be a writable array: CSStrtok overwrites the delimiter after a token with a
    // terminator.
    char text[] = ",,alpha, beta,,gamma,";
    std::string tokens;
    // The first call passes the text and later ones pass null to go on from the stored position.
    // Delimiters before a token are skipped, so ",," yields no empty token and the final comma
    // ends the loop.
    for (char* token = CSStrtok(text, ", "); token != nullptr; token = CSStrtok(nullptr, ", "))
        tokens += std::string(token) + "|";
    EXPECT_EQ(tokens, "alpha|beta|gamma|");

    char16_t wide[] = u"a;b";
    EXPECT_EQ(std::u16string(CSiStrtok(wide, u";")), u"a");
    EXPECT_EQ(std::u16string(CSiStrtok(nullptr, u";")), u"b");
    EXPECT_EQ(CSiStrtok(nullptr, u";"), nullptr);
}

TEST(CSStringTest, NumbersToTextAndBack)
{
    struct Case {
        int32_t value;
        const char* text;
    };
    // INT_MIN has no positive int32_t counterpart, so Inttotext forms its magnitude unsigned: 0 -
    // 0x80000000 is 2147483648. That text is the longest, 11 characters and the terminator.
    const Case cases[] = {{0, "0"}, {7, "7"}, {-42, "-42"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const Case& c : cases) {
        char narrow[16];
        char16_t wide[16];
        EXPECT_STREQ(CSInttotext(c.value, narrow), c.text);
        CSiInttotext(c.value, wide);
        EXPECT_EQ(std::u16string(wide), Latin1(c.text));
        EXPECT_EQ(CSTexttoint(c.text), c.value);
        EXPECT_EQ(CSiTexttoint(wide), c.value);
    }
    struct Parse {
        const char* text;
        int32_t value;
    };
    // Parsing stops at the first non-digit, so "abc" gives 0. The limit is 2147483647, or
    // 2147483648 after a minus sign, which lets INT_MIN be reached exactly.
    const Parse parses[] = {{"  -42xyz", -42}, {"+15", 15}, {"abc", 0}, {"", 0}, {nullptr, 0},
                            {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}};
    for (const Parse& p : parses)
        EXPECT_EQ(CSTexttoint(p.text), p.value) << (p.text ? p.text : "null");
}

TEST(CSStringTest, CaseAndCharacterClassesFollowAscii)
{
    EXPECT_EQ(CSToupper('a'), 'A');
    EXPECT_EQ(CSToupper('Z'), 'Z');
    EXPECT_EQ(CSTolower('Q'), 'q');
    EXPECT_EQ(CSTolower('1'), '1');
    EXPECT_EQ(CSiTolower(u'M'), u'm');
    EXPECT_EQ(CSiToupper(u'\x00E9'), u'\x00E9');
    EXPECT_TRUE(CSIslower('q'));
    EXPECT_FALSE(CSIslower('Q'));
    EXPECT_TRUE(CSIsupper('Q'));
    EXPECT_TRUE(CSIsalpha('g'));
    EXPECT_FALSE(CSIsalpha('5'));
    EXPECT_TRUE(CSIsalnum('5'));
    EXPECT_FALSE(CSiIsalnum(u'-'));
    EXPECT_TRUE(CSiIsalpha(u'X'));
}

TEST(CSStringTest, SprintfFormatsTheConversionsTheSystemUses)
{
    char16_t out[1024];
    EXPECT_EQ(CSiSprintf(out, u"%d", -17), 3);
    EXPECT_EQ(std::u16string(out), u"-17");
    CSiSprintf(out, u"%-d ", 5);
    EXPECT_EQ(std::u16string(out), u"5 ");
    // In the Windows convention long has 32 bits, so the argument for %li is passed as int32_t,
    // whatever the width of the compiler's own long.
    CSiSprintf(out, u"%li/%s", int32_t{123456}, u"Set");
    EXPECT_EQ(std::u16string(out), u"123456/Set");
    CSiSprintf(out, u"QS:Set:%d", 12);
    EXPECT_EQ(std::u16string(out), u"QS:Set:12");
    CSiSprintf(out, u"[%5d|%-5d|%05d|%.3d]", 42, 42, -42, 7);
    EXPECT_EQ(std::u16string(out), u"[   42|42   |-0042|007]");
    // %hd keeps the low 16 bits: 70000 - 65536 = 4464.
    CSiSprintf(out, u"%x %X %u %hd", 255u, 255u, 4000000000u, 70000);
    EXPECT_EQ(std::u16string(out), u"ff FF 4000000000 4464");
    CSiSprintf(out, u"%c%c %s %.2s %6s|%%", u'o', u'k', nullptr, u"abc", u"r");
    EXPECT_EQ(std::u16string(out), u"ok (null) ab      r|%");

    char narrow[1024];
    EXPECT_EQ(CSSprintf(narrow, "%s=%d", "copies", 3), 8);
    EXPECT_STREQ(narrow, "copies=3");
}

TEST(CSStringTest, SprintfStopsAt1024CharactersWithTheTerminator)
{
    const std::u16string longText(3000, u'x');
    std::u16string out(2048, u'#');
    // Of the 3004 characters asked for, 1023 are written and counted; the terminator takes index
    // 1023 and is not counted.
    EXPECT_EQ(CSiSprintf(out.data(), u"%s%s", longText.c_str(), u"tail"), 1023);
    EXPECT_EQ(out[1022], u'x');
    EXPECT_EQ(out[1023], u'\0');
    EXPECT_EQ(out[1024], u'#');
}

TEST(CSStringTest, WideningDecodesUtf8AndNarrowingKeepsOneBytePerCharacter)
{
    char16_t wide[16];
    EXPECT_EQ(CSChar2iChar(wide, "plain"), 0);
    EXPECT_EQ(std::u16string(wide), u"plain");
    // Sequences of one, two, three and four bytes; the last becomes a surrogate pair, so the
    // result has five UTF-16 units.
    EXPECT_EQ(CSChar2iChar(wide, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x96\xA8"), 0);
    EXPECT_EQ(std::u16string(wide), u"A\u00E9\u20AC\U0001F5A8");
    // FF cannot occur in UTF-8 and the final C3 lacks its continuation byte, so each becomes
    // U+FFFD. The literal is split because the hex escape would otherwise take in the b.
    EXPECT_EQ(CSChar2iChar(wide, "a\xFF" "b\xC3"), 0);
    EXPECT_EQ(std::u16string(wide), u"a\uFFFDb\uFFFD");
    EXPECT_NE(CSChar2iChar(nullptr, "x"), 0);
    EXPECT_NE(CSChar2iChar(wide, nullptr), 0);

    std::fill(std::begin(wide), std::end(wide), u'#');
    EXPECT_EQ(CSChar2iCharL(wide, "abcdef", 3), 0);
    EXPECT_EQ(std::u16string(wide), u"ab");
    EXPECT_EQ(wide[3], u'#');
    // The pair needs two units and a terminator; size 2 has room for only half of it, so the
    // result is empty.
    EXPECT_EQ(CSChar2iCharL(wide, "\xF0\x9F\x96\xA8", 2), 0);
    EXPECT_EQ(std::u16string(wide), u"") << "a surrogate pair is never split";

    char narrow[16];
    // Each character outside ASCII here becomes one '?', and the surrogate pair counts as a single
    // character.
    EXPECT_EQ(CSiChar2Char(narrow, u"A\u00E9\u20AC\U0001F5A8z"), narrow);
    EXPECT_STREQ(narrow, "A???z");
    EXPECT_EQ(CSiChar2Char(narrow, nullptr), narrow);
}

} // namespace
