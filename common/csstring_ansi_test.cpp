// The printer-services build: the CSi set works on 8-bit text.
#include "common/csstring.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// Stops the build when QX_CS_ANSI is not defined for this test.
static_assert(std::is_same_v<CSiChar, char>);

TEST(CSStringAnsiTest, InternalSetWorksOn8BitText)
{
    // CSiSprintf takes no size and may write 1024 characters with the terminator.
    char buffer[1024];
    EXPECT_STREQ(CSiStrcpy(buffer, "Printer"), "Printer");
    EXPECT_EQ(CSiStrlen(buffer), 7u);
    EXPECT_EQ(CSiStrcmpi(buffer, "PRINTER"), 0);
    // The first difference is 'r' (0x72) against 'R' (0x52), so the exact comparison gives 1.
    EXPECT_EQ(CSiStrcmp(buffer, "PRINTER"), 1);
    EXPECT_EQ(CSiSprintf(buffer, "%s %d", "job", 4), 5);
    EXPECT_STREQ(buffer, "job 4");
    EXPECT_STREQ(CSiStrncpy(buffer, "truncate", 4), "tru");
    EXPECT_EQ(CSiTolower('Q'), 'q');
    EXPECT_EQ(CSiTexttoint("-31"), -31);
}

TEST(CSStringAnsiTest, ConversionsCopyBytesUnchanged)
{
    char internal[16];
    char narrow[16];
    // Bytes C3 A9 stay two characters here; the UTF-16 build decodes them into one.
    EXPECT_EQ(CSChar2iChar(internal, "caf\xC3\xA9"), 0);
    EXPECT_STREQ(internal, "caf\xC3\xA9");
    EXPECT_STREQ(CSiChar2Char(narrow, internal), "caf\xC3\xA9");
    EXPECT_EQ(CSChar2iCharL(internal, "abcdef", 4), 0);
    EXPECT_STREQ(internal, "abc");
}

} // namespace
