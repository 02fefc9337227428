/*
 * Checks the splitter against a table of command lines, each paired with the full argument list it
 * must give. One parameterized test body compares the whole vectors, so a missing, extra or empty
 * argument fails as surely as a wrong character. A new rule or edge case needs just another row.
 */
#include "platform/shell/command_line.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::u16string>;

struct SplitCase {
    const char* label;
    const char16_t* line;
    Args expected;
};

// Google Test finds this overload by argument-dependent lookup and shows the label when it
// describes a case.
void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << c.label;
}

class SplitCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, FollowsWindowsQuotingRules)
{
    EXPECT_EQ(qx::shell::SplitCommandLine(GetParam().line), GetParam().expected);
}

// The literals carry C++ escaping on top of the quoting under test: in "odd_backslashes" the
// splitter sees three backslashes and a quote, and must return one backslash and the quote.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    testing::Values(
        SplitCase{"empty", u"", {}},
        SplitCase{"blanks", u"   \t ", {}},
        SplitCase{"program", u"/bin/prog", {u"/bin/prog"}},
        SplitCase{"blanks_between", u"/bin/prog a  b\tc", {u"/bin/prog", u"a", u"b", u"c"}},
        // The program name keeps its backslashes and ends at its closing quote.
        SplitCase{"quoted_program", u"\"/opt/my prog\\\" x", {u"/opt/my prog\\", u"x"}},
        SplitCase{"quoted_argument", u"p \"a b\" c", {u"p", u"a b", u"c"}},
        SplitCase{"quotes_inside", u"p a\"b c\"d", {u"p", u"ab cd"}},
        SplitCase{"empty_quotes", u"p \"\"", {u"p", u""}},
        SplitCase{"escaped_quote", u"p \\\"x", {u"p", u"\"x"}},
        SplitCase{"even_backslashes", u"p a\\\\\"b c\"", {u"p", u"a\\b c"}},
        SplitCase{"odd_backslashes", u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},
        SplitCase{"plain_backslashes", u"p a\\b\\\\c", {u"p", u"a\\b\\\\c"}},
        SplitCase{"doubled_quote", u"p \"a\"\"b\"", {u"p", u"a\"b"}},
        SplitCase{"unterminated", u"p \"unterminated arg", {u"p", u"unterminated arg"}},
        // What the status monitor is started with.
        SplitCase{"status_monitor", u"/opt/mon \"-d LPT1:,Desk Jet\"  \"-i\" \"-j\"", {u"/opt/mon", u"-d LPT1:,Desk Jet", u"-i", u"-j"}},
        SplitCase{"metacharacters", u"p $(id) `id` ;|&>* 'q'", {u"p", u"$(id)", u"`id`", u";|&>*", u"'q'"}}));

} // namespace
