/*
 * Checks the conversions against literal bytes and units: lenient decoding and encoding, the
 * lossless round trip, prefix cutting, and the size and error rules of the two Windows functions.
 * The expected values are written out, so each direction is tested without relying on the other.
 */
#include "platform/win/code_page.h"

#include "platform/win/last_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePage, Utf8DecodingReplacesEachMalformedSequence)
{
    // The number of U+FFFD matters, not just their presence. 0xA0 is refused after 0xED, so the
    // encoded surrogate falls apart into three bad bytes, while 0xE2 0x82 is a valid beginning and
    // counts once.
    const struct {
        std::string utf8;
        std::u16string expected;
    } cases[] = {
        {"plain", u"plain"},
        {"\xc3\xa9t\xc3\xa9", u"\u00e9t\u00e9"},
        {"\xf0\x9f\x98\x80", u"\U0001F600"},
        {"a\xffz", u"a\ufffdz"},                    // byte that never starts a sequence
        {"a\x80z", u"a\ufffdz"},                    // stray continuation
        {"\xc0\xaf", u"\ufffd\ufffd"},              // overlong form
        {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},    // encoded surrogate
        {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},  // past U+10FFFF
        {"\xe2\x82", u"\ufffd"},                    // cut short at the end
        {"\xe2\x82z", u"\ufffdz"},                  // cut short before a character
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qx::Utf8ToUtf16(c.utf8), c.expected);
}

TEST(CodePage, Utf16EncodingReplacesUnpairedSurrogates)
{
    EXPECT_EQ(qx::Utf16ToUtf8(u"\u00e9\U0001F600"), "\xc3\xa9\xf0\x9f\x98\x80");
    const std::u16string lone = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
    // The literal is split before "b", which would otherwise be read as one more hex digit of the
    // escape.
    EXPECT_EQ(qx::Utf16ToUtf8(lone), "a\xef\xbf\xbd" "b\xef\xbf\xbd");
    const std::u16string reversed = {char16_t(0xDC00), char16_t(0xD800)};
    EXPECT_EQ(qx::Utf16ToUtf8(reversed), "\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(CodePage, LosslessFormsKeepUnpairedSurrogates)
{
    // The last two units are a trail followed by a lead, the wrong order for a pair, so both must
    // survive singly.
    const std::u16string lone = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00), char16_t(0xDBFF)};
    const std::string kept = qx::Utf16ToUtf8Lossless(lone);
    EXPECT_EQ(kept, "a\xed\xa0\x80" "b\xed\xb0\x80\xed\xaf\xbf");
    EXPECT_EQ(qx::Utf8ToUtf16Lossless(kept), lone);
    EXPECT_EQ(qx::Utf16ToUtf8Lossless(u"\u00e9\U0001F600"), qx::Utf16ToUtf8(u"\u00e9\U0001F600"));
    // Keeping surrogates does not relax the other rules: 0x90 is out of range after 0xF4, so these
    // four bytes are four errors.
    EXPECT_EQ(qx::Utf8ToUtf16Lossless("\xc0\xaf\xf4\x90"), u"\ufffd\ufffd\ufffd\ufffd");
}

TEST(CodePage, PrefixesNeverCutACharacterInTwo)
{
    const std::string utf8 = "a\xc3\xa9\xf0\x9f\x98\x80";
    // Each row is a limit and the expected length. The four-byte character starts at 3, so limits
    // 4 and 6 fall back to 3, and 50 is cut to the full length of 7.
    const size_t utf8Cases[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {6, 3}, {7, 7}, {50, 7}};
    for (const auto& [limit, expected] : utf8Cases)
        EXPECT_EQ(qx::WholeCharacterPrefixLength(utf8, limit), expected) << limit;
    const std::u16string utf16 = u"a\U0001F600b";
    // The surrogate pair fills units 1 and 2, so a limit of 2 would split it and gives 1.
    const size_t utf16Cases[][2] = {{1, 1}, {2, 1}, {3, 3}, {9, 4}};
    for (const auto& [limit, expected] : utf16Cases)
        EXPECT_EQ(qx::WholeCharacterPrefixLength(std::u16string_view(utf16), limit), expected) << limit;
}

TEST(CodePage, MultiByteToWideCharFollowsTheSystemsBufferRules)
{
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xc3\xa9t\xc3\xa9", -1, nullptr, 0), 4);  // counts the terminator
    WCHAR buffer[4];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xc3\xa9t\xc3\xa9", -1, buffer, 4), 4);
    EXPECT_EQ(std::u16string(buffer), u"\u00e9t\u00e9");
    // Four counted characters fit exactly because no terminator is written; the same text with -1
    // needs five places and fails below.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcd", 4, buffer, 4), 4);

    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcd", -1, buffer, 4), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // A length of 0 is an error, not an empty conversion.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "", 0, buffer, 4), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MultiByteToWideChar(437, 0, "a", 1, buffer, 4), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    EXPECT_EQ(MultiByteToWideChar(CP_WINDOWS_1252, 0, "\x80\x81\xe9", 3, buffer, 4), 3);
    // The length is given because the three converted bytes included no terminator.
    EXPECT_EQ(std::u16string(buffer, 3), u"\u20ac\u0081\u00e9");
}

TEST(CodePage, WideCharToMultiByteUsesTheDefaultCharacterOnlyForCodePage1252)
{
    char buffer[16];
    BOOL usedDefault = FALSE;
    // Three characters and the terminator make 4 bytes. Only U+4E2D is outside the code page, and
    // with no default character given it becomes "?".
    EXPECT_EQ(WideCharToMultiByte(CP_WINDOWS_1252, 0, u"\u20ac\u00e9\u4e2d", -1, buffer, 16, nullptr, &usedDefault), 4);
    EXPECT_STREQ(buffer, "\x80\xe9?");
    EXPECT_TRUE(usedDefault);

    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20ac", -1, nullptr, 0, nullptr, nullptr), 4);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20ac", -1, buffer, 16, nullptr, nullptr), 4);
    EXPECT_STREQ(buffer, "\xe2\x82\xac");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20ac", -1, buffer, 16, "?", nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // U+20AC takes three bytes and the terminator a fourth, one more than the buffer is said to
    // hold.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20ac", -1, buffer, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

} // namespace
