/*
 * Checks comparison, bounded copying and case conversion of UTF-16 strings against fixed
 * expectations. The comparisons run from a table in both directions, the copies share one small
 * buffer whose earlier contents show what was written, and the case conversions cover both
 * meanings of the pointer argument.
 */
#include "platform/win/wide_string.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(WideString, CaseInsensitiveCompareFoldsAsciiAndLatin1Only)
{
    const struct {
        const char16_t* a;
        const char16_t* b;
        int expected;
    } cases[] = {
        {u"Arial", u"ARIAL", 0},
        {u"\u00c9t\u00c9", u"\u00e9t\u00e9", 0},  // Latin-1 letters fold
        {u"\u00d7", u"\u00f7", -1},                // multiplication and division signs are no pair
        {u"\u0178", u"\u00ff", 1},                 // outside Latin-1: compared as they are
        {u"abc", u"abd", -1},
        {u"abc", u"ab", 1},
        {u"", u"", 0},
        {u"_", u"A", -1},                          // letters fold to lower case before comparing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lstrcmpiW(c.a, c.b), c.expected);
        // Swapping the sides must flip the sign, which catches a comparison that is right in one
        // direction only.
        EXPECT_EQ(lstrcmpiW(c.b, c.a), -c.expected);
        EXPECT_EQ(qx::EqualsNoCase(c.a, c.b), c.expected == 0);
    }
    // Null is not the same as empty here: it orders before even the empty string.
    EXPECT_EQ(lstrcmpiW(nullptr, u""), -1);
    EXPECT_EQ(lstrcmpiW(nullptr, nullptr), 0);
}

TEST(WideString, OrdinalCompareKeepsCase)
{
    EXPECT_EQ(lstrcmpW(u"abc", u"abc"), 0);
    // 'A' is 0x41 and 'a' is 0x61, so capitals come first.
    EXPECT_EQ(lstrcmpW(u"ABC", u"abc"), -1);
    EXPECT_EQ(lstrcmpW(u"abc", u"abcd"), -1);
    // The order is by code unit, not by language: 0xE9 lies above 0x65.
    EXPECT_EQ(lstrcmpW(u"\u00e9", u"e"), 1);
    EXPECT_EQ(lstrcmpW(u"x", nullptr), 1);
}

TEST(WideString, CopiesStayWithinTheirBounds)
{
    WCHAR buffer[8];
    // The filler tells places that were written from places that were not.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(lstrcpynW(buffer, u"truncated", 4), buffer);
    EXPECT_EQ(std::u16string(buffer), u"tru");
    // A limit of 4 writes three characters and a terminator at index 3, so index 4 must keep its
    // filler.
    EXPECT_EQ(buffer[4], u'#');
    lstrcpynW(buffer, u"ab", 8);
    EXPECT_EQ(std::u16string(buffer), u"ab");

    lstrcpyW(buffer, u"ab");
    lstrcatW(buffer, u"cd");
    EXPECT_EQ(std::u16string(buffer), u"abcd");
    EXPECT_EQ(lstrlenW(buffer), 4);
    EXPECT_EQ(lstrlenW(nullptr), 0);

    EXPECT_FALSE(qx::CopyBounded(buffer, 3, u"abcdef"));
    EXPECT_EQ(std::u16string(buffer), u"ab");
    EXPECT_TRUE(qx::CopyBounded(buffer, 3, u"xy"));
    EXPECT_EQ(std::u16string(buffer), u"xy");
    // Zero capacity fails even for an empty source, because the terminator has no room either.
    EXPECT_FALSE(qx::CopyBounded(buffer, 0, u""));
}

TEST(WideString, CharLowerConvertsAStringInPlaceOrASingleCharacter)
{
    // A writable array is needed, since the conversion changes the characters where they are.
    WCHAR path[] = u"C:\\Drivers\\\u00c4RGER\\QX7.DLL";
    EXPECT_EQ(CharLowerW(path), path);
    EXPECT_EQ(std::u16string(path), u"c:\\drivers\\\u00e4rger\\qx7.dll");
    // This starts from the text already lowered above, so the mixed case of the directory name is
    // gone and comes back as capitals.
    EXPECT_EQ(std::u16string(CharUpperW(path)), u"C:\\DRIVERS\\\u00c4RGER\\QX7.DLL");

    // Packs a character into the pointer value and unpacks the answer the same way; no memory is
    // read.
    const auto single = [](LPWSTR (*convert)(LPWSTR), char16_t c) {
        return static_cast<char16_t>(reinterpret_cast<uintptr_t>(convert(reinterpret_cast<LPWSTR>(uintptr_t{c}))));
    };
    EXPECT_EQ(single(CharLowerW, u'Q'), u'q');
    EXPECT_EQ(single(CharUpperW, u'\u00fe'), u'\u00de');
    EXPECT_EQ(single(CharUpperW, u'\u00df'), u'\u00df');  // no single upper-case form
    EXPECT_EQ(single(CharLowerW, u'1'), u'1');
}

} // namespace
