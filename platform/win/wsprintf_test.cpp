/*
 * Runs the formatter over tables of formats, arguments and expected text, in the W and the A form.
 * Integers and strings have their own tables, since the argument's type must match what the
 * conversion reads. Further tests cover text that is copied unchanged, the cut at the output limit
 * and null arguments.
 */
#include "platform/win/wsprintf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct IntCase {
    const char16_t* format;
    int value;
    const char16_t* expected;
};

TEST(Wsprintf, FormatsIntegersAsTheSystemDoes)
{
    // Some cases show which rule wins. '-' cancels '0' in "%-05d|". A width is a minimum and never
    // shortens, so 2024 survives "%02d". In "%5.5lu" the precision already fills the width with
    // "01234". "%u" reads the bits of -1 as 4294967295.
    const IntCase cases[] = {
        {u"%d", 0, u"0"},
        {u"%d", -42, u"-42"},
        {u"%i", 2147483647, u"2147483647"},
        {u"%d", INT32_MIN, u"-2147483648"},
        {u"%u", -1, u"4294967295"},
        {u"%lu", 7, u"7"},
        {u"%x", 255, u"ff"},
        {u"%X", 0xBEEF, u"BEEF"},
        {u"%08lx", 0x1A2B, u"00001a2b"},
        {u"%5d", 42, u"   42"},
        {u"%-5d|", 42, u"42   |"},
        {u"%-d ", 3, u"3 "},
        {u"%05d", -42, u"-0042"},
        {u"%-05d|", 42, u"42   |"},
        {u"%02d", 2024, u"2024"},
        {u"%04d", 7, u"0007"},
        {u"%5.5lu", 1234, u"01234"},
        {u"%.3d", 5, u"005"},
        {u"%6.3d", -5, u"  -005"},
        {u"%hd", 0x12345, u"9029"},
        {u"%hu", -1, u"65535"},
        {u"%hx", 0x1FFFF, u"ffff"},
        {u"[%c]", u'Z', u"[Z]"},
        {u"%3c", u'\u00e9', u"  \u00e9"},
    };
    for (const IntCase& c : cases) {
        WCHAR buffer[kWsprintfLimit];
        const int written = wsprintfW(buffer, c.format, c.value);
        const std::u16string format(c.format);
        // The format is narrowed only to name the failing case; the formats in the table are plain
        // ASCII.
        EXPECT_EQ(std::u16string(buffer), c.expected) << std::string(format.begin(), format.end());
        EXPECT_EQ(written, static_cast<int>(std::u16string(c.expected).size()));
    }
}

// Both strings are passed in every case, wide first, so each format must ask for them in that
// order.
struct TextCase {
    const char16_t* format;
    const char16_t* wide;
    const char* narrow;
    const char16_t* expected;
};

TEST(Wsprintf, WideFormTakesWideStringsForLowerCaseConversions)
{
    // The emoji is a surrogate pair and "\xc3\xbc" one character in two bytes, so a precision of 1
    // drops both rather than split them. The byte 0xFF is not valid UTF-8 and prints as the
    // replacement character U+FFFD.
    const TextCase cases[] = {
        {u"<%s|%S>", u"wide", "narrow", u"<wide|narrow>"},
        {u"<%ls|%hs>", u"wide", "narrow", u"<wide|narrow>"},
        {u"<%s|%S>", nullptr, nullptr, u"<(null)|(null)>"},
        {u"<%.3s|%.2S>", u"KV~long", "abc", u"<KV~|ab>"},
        {u"<%6s|%-6S>", u"ab", "cd", u"<    ab|cd    >"},
        {u"<%s|%S>", u"\u00fc", "\xc3\xbc", u"<\u00fc|\u00fc>"},
        {u"<%.1s|%.1S>", u"\U0001F600", "\xc3\xbc", u"<|>"},
        {u"<%s|%S>", u"", "\xff", u"<|\ufffd>"},
    };
    for (const TextCase& c : cases) {
        WCHAR buffer[kWsprintfLimit];
        wsprintfW(buffer, c.format, c.wide, c.narrow);
        EXPECT_EQ(std::u16string(buffer), std::u16string(c.expected));
    }
}

TEST(Wsprintf, NarrowFormTakesNarrowStringsForLowerCaseConversions)
{
    char buffer[kWsprintfLimit];
    // The count is in bytes: the u-umlaut takes two in UTF-8, which makes ten for nine visible
    // characters.
    EXPECT_EQ(wsprintfA(buffer, "<%s|%S|%hs|%ls>", "a", u"\u00fc", "b", u"c"), 10);
    EXPECT_STREQ(buffer, "<a|\xc3\xbc|b|c>");
    // "%.3s" cuts the prefix and "%5.5lu" fills 42 up to five digits, so the name has a fixed
    // length.
    wsprintfA(buffer, "%.3s%5.5lu.TMP", "KV~prefix", 42u);
    EXPECT_STREQ(buffer, "KV~00042.TMP");
    wsprintfA(buffer, "%s,%04x,%04x,%02x,%02x,%02x\n", "row", 0xBB3D, 0x9738, 0x01, 0x08, 0x04);
    EXPECT_STREQ(buffer, "row,bb3d,9738,01,08,04\n");
    wsprintfA(buffer, "@PJL SET TIME=(GMT%c%02d:%02d)%02d:%02d:%02d\n", '+', 1, 0, 14, 5, 9);
    EXPECT_STREQ(buffer, "@PJL SET TIME=(GMT+01:00)14:05:09\n");
    wsprintfA(buffer, "[%c|%C]", 'x', u'\u00e9');
    EXPECT_STREQ(buffer, "[x|\xc3\xa9]");
}

TEST(Wsprintf, CopiesUnknownConversionsAndPercentSigns)
{
    // Each format is given the single argument 7. "%q%d" still prints it, which shows that an
    // unknown conversion uses up no argument. '#' is not a flag here, so "%#" is copied and the x
    // after it is ordinary text.
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"100%%", "100%"},
        {"%q%d", "%q7"},
        {"%5.2w|%d", "%5.2w|7"},
        {"%#x", "%#x"},
        {"end%", "end%"},
        {"end%-5", "end%-5"},
        {"%ld%%", "7%"},
    };
    for (const auto& c : cases) {
        char buffer[kWsprintfLimit];
        const int written = wsprintfA(buffer, c.format, 7);
        EXPECT_STREQ(buffer, c.expected) << c.format;
        EXPECT_EQ(written, static_cast<int>(std::char_traits<char>::length(c.expected)));
    }
}

TEST(Wsprintf, CutsOutputAtTheLimitWithoutOverflowing)
{
    const std::u16string longText(3000, u'x');
    // Sixteen filler characters past the limit make a write beyond it visible.
    std::u16string buffer(kWsprintfLimit + 16, u'#');
    EXPECT_EQ(wsprintfW(buffer.data(), u"ab%s", longText.c_str()), kWsprintfLimit - 1);
    EXPECT_EQ(buffer[kWsprintfLimit - 1], u'\0');
    // Index 1023 holds the terminator, so 1024 is the first place that must stay untouched.
    EXPECT_EQ(buffer[kWsprintfLimit], u'#');
    EXPECT_EQ(buffer.substr(0, 3), u"abx");

    std::string narrow(kWsprintfLimit + 16, '#');
    // Here the padding runs into the limit, not the text: '5' and 1022 spaces fill the 1023
    // places.
    EXPECT_EQ(wsprintfA(narrow.data(), "%-2000d", 5), kWsprintfLimit - 1);
    EXPECT_EQ(narrow[0], '5');
    EXPECT_EQ(narrow[kWsprintfLimit - 2], ' ');
    EXPECT_EQ(narrow[kWsprintfLimit - 1], '\0');
    EXPECT_EQ(narrow[kWsprintfLimit], '#');
}

TEST(Wsprintf, RefusesNullArguments)
{
    // The earlier contents show that a null format empties the buffer instead of leaving it alone.
    WCHAR buffer[8] = u"junk";
    EXPECT_EQ(wsprintfW(buffer, nullptr), 0);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(wsprintfW(nullptr, u"%d", 1), 0);
}

} // namespace
