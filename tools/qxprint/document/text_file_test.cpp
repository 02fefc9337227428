// UTF-8 text files: what is taken as text and what is refused as not text.
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "tools/qxprint/document/text_file.h"

namespace {

using qx::print::DecodeText;
using qx::print::TextError;

TEST(TextFile, TextIsDecodedWithItsLineAndPageBreaks)
{
    EXPECT_EQ(DecodeText("a\r\nb\rc\n\f\td", "t"), u"a\nb\nc\n\f\td");
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF" "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "t"), u"café € \U0001F600");
    EXPECT_EQ(DecodeText("", "t"), u"");
    // A letter stored with a combining mark after it is the one character that holds both,
    // where there is one (Unicode normalisation form C); a character stored whole stays whole,
    // where that form would split or replace it.
    EXPECT_EQ(DecodeText("cafe\xCC\x81 nai\xCC\x88ve A\xCC\x8A q\xCC\x81", "t"),
              u"caf\u00E9 na\u00EFve \u00C5 q\u0301");
    EXPECT_EQ(DecodeText("\xE0\xA5\x98 \xEF\xAC\xAC \xE2\x84\xAB \xE2\x84\xA6 \xE2\x80\x80", "t"),
              u"\u0958 \uFB2C \u212B \u2126 \u2000");
}

TEST(TextFile, BinaryAndMalformedBytesAreRefused)
{
    const std::string cases[] = {
        std::string("PK\x03\x04\x00\x00", 6), // NUL and control bytes: a binary file
        "\x7F" "ELF",                         // DEL
        "abc\x80",                            // a stray continuation byte
        "\xC3",                               // cut short
        "\xC0\xAF",                           // overlong
        "\xED\xA0\x80",                       // a surrogate
        "\xF4\x90\x80\x80",                   // past U+10FFFF
        "bell\x07",
    };
    for (const std::string& bytes : cases)
        EXPECT_THROW(DecodeText(bytes, "t"), TextError) << testing::PrintToString(bytes);
}

TEST(TextFile, MissingAndOversizedFilesAreRefused)
{
    const auto path = std::filesystem::temp_directory_path() / ("qxprint-text-" + std::to_string(::getpid()));
    EXPECT_THROW(qx::print::ReadTextFile(path), TextError);
    std::ofstream(path, std::ios::binary) << "hello\n";
    EXPECT_EQ(qx::print::ReadTextFile(path), u"hello\n");
    std::filesystem::resize_file(path, qx::print::kMaxTextBytes + 1);
    EXPECT_THROW(qx::print::ReadTextFile(path), TextError);
    std::filesystem::remove(path);
}

} // namespace
