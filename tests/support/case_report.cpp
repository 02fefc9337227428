#include "tests/support/case_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace qx::test {

namespace {

std::string NameOf(const testing::TestInfo& test)
{
    return std::string(test.test_suite_name()) + "." + test.name();
}

// Why a case skipped: its own words, or its suite's where the suite skipped as it was set up.
std::string WhySkipped(const testing::TestResult& result, const testing::TestResult& suite)
{
    for (const testing::TestResult* of : {&result, &suite})
        for (int part = 0; part < of->total_part_count(); ++part)
            if (of->GetTestPartResult(part).skipped())
                if (std::string why = of->GetTestPartResult(part).message(); !why.empty()) {
                    std::ranges::replace(why, '\n', ' ');
                    std::ranges::replace(why, '\t', ' ');
                    return why;
                }
    return "(no reason given)";
}

} // namespace

CaseReport::CaseReport(const std::string& folder, const std::string& name) : folder_(folder), name_(name) {}

CaseReport::~CaseReport()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void CaseReport::OnTestProgramStart(const testing::UnitTest&)
{
    std::string path = folder_ + "/" + name_ + ".XXXXXX";
    fd_ = ::mkostemp(path.data(), O_APPEND | O_CLOEXEC);
    Line("test\t" + name_);
}

void CaseReport::OnTestStart(const testing::TestInfo& test)
{
    Line("start\t" + NameOf(test));
}

void CaseReport::OnTestEnd(const testing::TestInfo& test)
{
    const testing::TestResult& result = *test.result();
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
    if (fd_ < 0)
        return;
    const std::string whole = line + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd_, whole.data(), whole.size());
}

} // namespace qx::test
