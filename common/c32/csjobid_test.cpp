/*
 * Checks the job ID text with a table of name pairs, then the reading limits with unterminated
 * buffers. Each table case also verifies the length, the allowed characters and that nothing is
 * written beyond the buffer's stated size.
 */
#include "common/c32/csjobid.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

struct JobIdCase {
    const char* label;
    std::u16string computer;
    std::u16string user;
    std::string expected;
};

// Makes a failing case print its label in place of a dump of the structure's bytes.
void PrintTo(const JobIdCase& c, std::ostream* out)
{
    *out << c.label;
}

class CSGenerateJobIDTest : public testing::TestWithParam<JobIdCase> {};

TEST_P(CSGenerateJobIDTest, GivesPlainPrintableText)
{
    const JobIdCase& c = GetParam();
    // The 8 extra bytes filled with '#' reveal a write past the 40 that the function may use.
    char id[CSJobIdBytes + 8];
    std::memset(id, '#', sizeof(id));
    // The size passed is in bytes and includes the terminator: "PC01" gives 10.
    const auto bytes = [](const std::u16string& s) { return static_cast<DWORD>((s.size() + 1) * sizeof(char16_t)); };
    ASSERT_EQ(CSGenerateJobID(id, c.computer.c_str(), bytes(c.computer), c.user.c_str(), bytes(c.user)), 0);
    EXPECT_EQ(std::string(id), c.expected);
    EXPECT_LT(std::strlen(id), CSJobIdBytes);
    EXPECT_EQ(id[CSJobIdBytes], '#') << "wrote past the job ID";
    for (const char* p = id; *p; ++p) {
        EXPECT_TRUE(*p >= 0x20 && *p <= 0x7E && *p != '"' && *p != '\\') << int(*p);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CSGenerateJobIDTest,
    testing::Values(
        JobIdCase{"plain", u"PC01", u"alice", "PC01:alice"},
        JobIdCase{"quotes", u"PC\"01", u"al\"ice", "PC_01:al_ice"},
        JobIdCase{"backslashes", u"\\\\PC01", u"DOMAIN\\alice", "__PC01:DOMAIN_alice"},
        JobIdCase{"line ends", u"PC\r\n01", u"alice\n@PJL EOJ", "PC__01:alice_@PJL EOJ"},
        JobIdCase{"controls", u"PC\t\x1b", u"\x7f", "PC__:_"},
        JobIdCase{"non-ASCII", u"Bj\u00f6rn-PC", u"\u00e9mile\U0001F600", "Bj_rn-PC:_mile_"},
        JobIdCase{"empty", u"", u"", ":"},
        JobIdCase{"long computer", std::u16string(50, u'c'), u"bob", std::string(35, 'c') + ":bob"},
        JobIdCase{"long user", u"PC", std::u16string(50, u'u'), "PC:" + std::string(36, 'u')},
        JobIdCase{"both long", std::u16string(50, u'c'), std::u16string(50, u'u'),
                  std::string(19, 'c') + ":" + std::string(19, 'u')}),
    [](const testing::TestParamInfo<JobIdCase>& info) {
        // Test names may hold only letters, digits and underscores, so "line ends" becomes
        // "line_ends".
        std::string name = info.param.label;
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(CSGenerateJobIDLimitsTest, ReadsNoFurtherThanTheNameBuffers)
{
    const char16_t computer[4] = {u'A', u'B', u'C', u'D'}; // no terminator inside the 8 bytes
    const char16_t user[2] = {u'u', u'v'};
    char id[CSJobIdBytes];
    ASSERT_EQ(CSGenerateJobID(id, computer, sizeof(computer), user, sizeof(user)), 0);
    EXPECT_EQ(std::string(id), "ABCD:uv");
    // A size of 2 bytes covers one character, so only "A" is read, and the null computer name
    // counts as empty despite its size of 100.
    ASSERT_EQ(CSGenerateJobID(id, nullptr, 100, computer, 2), 0);
    EXPECT_EQ(std::string(id), ":A");
    EXPECT_LT(CSGenerateJobID(nullptr, computer, 8, user, 4), 0);
}

} // namespace
