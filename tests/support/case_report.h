#pragma once
// What became of each case of a run of a test program, written as the run goes, for ./dev test
// to sum up: a case that skipped and why, one that failed, and, where the run ended before its
// end (a crash, a kill, a timeout), the case it was in and those it never reached.
#include <string>

#include <gtest/gtest.h>

namespace qx::test {

// Writes a report of this run into `folder`, a file of its own named after `name` (the test as
// CTest names it). A line an event, written whole as it happens, its fields split by tabs:
//   test <name> | case <case to run> (each, as the cases begin) | start <case> | passed <case>
//   | failed <case> | skipped <case> <why> | broken <what failed outside the cases> | end
class CaseReport : public testing::EmptyTestEventListener {
public:
    // Throws, saying why, where the folder is not named by its full path (a test program runs in
    // a folder of its own) or no file can be made in it.
    CaseReport(const std::string& folder, const std::string& name);
    ~CaseReport() override;
    CaseReport(const CaseReport&) = delete;
    CaseReport& operator=(const CaseReport&) = delete;

    void OnTestProgramStart(const testing::UnitTest& unit) override;
    void OnTestStart(const testing::TestInfo& test) override;
    void OnTestEnd(const testing::TestInfo& test) override;
    void OnTestSuiteEnd(const testing::TestSuite& suite) override;
    void OnTestProgramEnd(const testing::UnitTest& unit) override;

private:
    void Line(const std::string& line) const;

    int fd_ = -1;
};

} // namespace qx::test
