/*
 * Turns the events gtest sends a listener into lines of a report file, opened in the constructor
 * and closed in the destructor. Each handler builds its text and hands it to Line, which writes
 * straight to the descriptor, so no buffer in the process holds lines a crash would lose. The list
 * of cases goes out before the first starts, giving later lines something to be matched against.
 */
#include "tests/support/case_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace qx::test {

namespace {

std::string NameOf(const testing::TestInfo& test)
{
    return std::string(test.test_suite_name()) + "." + test.name();
}

// Why a case skipped: its own words, or its suite's where the suite skipped as it was set up.
std::string WhySkipped(const testing::TestResult& result, const testing::TestResult& suite)
{
    // A skip with an empty message doesn't end the search: the suite's parts are still looked
    // through.
    for (const testing::TestResult* of : {&result, &suite})
        for (int part = 0; part < of->total_part_count(); ++part)
            if (of->GetTestPartResult(part).skipped())
                if (std::string why = of->GetTestPartResult(part).message(); !why.empty()) {
                    // Tabs split a line's fields and a newline ends it, so a reason holding either
                    // would break the report: "no\nprinter" becomes "no printer".
                    std::ranges::replace(why, '\n', ' ');
                    std::ranges::replace(why, '\t', ' ');
                    return why;
                }
    return "(no reason given)";
}

} // namespace

CaseReport::CaseReport(const std::string& folder, const std::string& name)
{
    if (!folder.starts_with('/'))
        throw std::runtime_error("the reports folder \"" + folder + "\" (QX_TEST_CASES) is not named by its full path, "
                                 "and each test program runs in a folder of its own: name it from /");
    std::string path = folder + "/" + name + ".XXXXXX";
    // mkostemp fills in the X's in place, so runs of the same name get separate files. O_CLOEXEC
    // keeps the descriptor from programs a test starts.
    fd_ = ::mkostemp(path.data(), O_APPEND | O_CLOEXEC);
    if (fd_ < 0)
        throw std::runtime_error("no report of the cases can be written in the reports folder " + folder +
                                 " (QX_TEST_CASES): " + std::strerror(errno));
    Line("test\t" + name);
}

CaseReport::~CaseReport()
{
    ::close(fd_);
}

// Every case this run is to run, in one write: those not reached by a run that ends early are
// known.
void CaseReport::OnTestProgramStart(const testing::UnitTest& unit)
{
    std::string cases;
    for (int suite = 0; suite < unit.total_test_suite_count(); ++suite)
        for (int test = 0; test < unit.GetTestSuite(suite)->total_test_count(); ++test)
            if (const testing::TestInfo& info = *unit.GetTestSuite(suite)->GetTestInfo(test); info.should_run())
                cases += (cases.empty() ? "case\t" : "\ncase\t") + NameOf(info);
    if (!cases.empty())
        Line(cases);
}

void CaseReport::OnTestStart(const testing::TestInfo& test)
{
    Line("start\t" + NameOf(test));
}

void CaseReport::OnTestEnd(const testing::TestInfo& test)
{
    const testing::TestResult& result = *test.result();
    // gtest's Skipped() is false once a part has failed, so a case that did both is reported as
    // failed.
    if (result.Skipped()) {
        const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
        Line("skipped\t" + NameOf(test) + "\t" +
             WhySkipped(result, suite != nullptr ? suite->ad_hoc_test_result() : result));
    } else {
        Line((result.Failed() ? "failed\t" : "passed\t") + NameOf(test));
    }
}

void CaseReport::OnTestSuiteEnd(const testing::TestSuite& suite)
{
    // The ad hoc result holds only what failed outside the suite's cases.
    if (suite.ad_hoc_test_result().Failed())
        Line(std::string("broken\t") + suite.name() + " failed as it was set up or torn down");
}

void CaseReport::OnTestProgramEnd(const testing::UnitTest& unit)
{
    if (unit.ad_hoc_test_result().Failed())
        Line("broken\tthe program failed as it was set up or torn down");
    Line("end");
}

void CaseReport::Line(const std::string& line) const
{
    const std::string whole = line + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd_, whole.data(), whole.size());
}

} // namespace qx::test
