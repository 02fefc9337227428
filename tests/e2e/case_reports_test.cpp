// The reports of their cases the test programs write for ./dev test, and their sum
// (tests/sum_cases): each case counted once, a run that another starts again as a child
// included; the cases a program that ended early never reached named; a reports folder the
// programs cannot use said so.
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"

namespace {

namespace fs = std::filesystem;

using qx::e2e::ProcessRun;

class CaseReports : public testing::Test {
protected:
    // The subject program run with these cases, reporting into `folder`; the folders it makes
    // (and, killed, leaves) are in the test's.
    ProcessRun RunSubject(const std::string& cases, const std::string& folder) const
    {
        qx::e2e::Launch run = qx::e2e::Command({QX_CASE_REPORT_SUBJECT, "--gtest_filter=" + cases}, dir_.Path(),
                                               dir_ / "root");
        run.environment = {
            {"QX_TEST_CASES", folder}, {"QX_TEST_NAME", "subject"}, {"TMPDIR", dir_.Path().string()}};
        return qx::e2e::RunProcess(run);
    }

    // What tests/sum_cases says of the reports (and of CTest's account, where given).
    std::string Summed(const fs::path& reports, const std::string& junit = "") const
    {
        std::vector<std::string> argv = {QX_SUM_CASES, reports.string()};
        if (!junit.empty())
            argv.push_back(junit);
        const ProcessRun run = qx::e2e::RunProcess(qx::e2e::Command(argv, dir_.Path(), dir_ / "root"));
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }

    fs::path Reports() const
    {
        fs::create_directory(dir_ / "reports");
        return dir_ / "reports";
    }

    qx::e2e::HostDirectory dir_{"case-reports"};
};

// The run the case starts reports nothing of its own: one report, each case in it once.
TEST_F(CaseReports, ACaseThatRunsItsProgramAgainIsCountedOnce)
{
    const fs::path reports = Reports();
    const ProcessRun run = RunSubject("Subject.Passes:Subject.RunsItsProgramAgain", reports);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(reports), fs::directory_iterator()), 1);
    EXPECT_EQ(Summed(reports), "Cases: 2 ran (2 passed, 0 failed), 0 skipped\n");
}

// A program killed in a case: that case failed, and those after it are named as not run.
TEST_F(CaseReports, TheCasesAProgramThatEndedEarlyNeverReachedAreNamed)
{
    const fs::path reports = Reports();
    const ProcessRun run =
        RunSubject("Subject.Passes:Subject.Skips:Subject.EndsItsProgram:Subject.Later:Subject.Last", reports);
    EXPECT_EQ(run.signal, SIGKILL) << run.out << run.err;
    EXPECT_EQ(Summed(reports),
              "Skipped cases, and why:\n"
              "  Subject.Skips: told to\n"
              "Failed cases:\n"
              "  Subject.EndsItsProgram (subject): the test program ended in it (a crash, a kill or a timeout)\n"
              "Cases that did not run, their test program having ended before them:\n"
              "  Subject.Last (subject)\n"
              "  Subject.Later (subject)\n"
              "Cases: 2 ran (1 passed, 1 failed), 1 skipped (named above, with why); 2 did not run, their test "
              "program having ended early (named above)\n");
}

// A reports folder named from where the program runs, not there, or a file: the program runs
// no case and says why; the sum says no program reported into the folder.
TEST_F(CaseReports, AReportsFolderThatCannotBeUsedIsSaid)
{
    const std::string file = dir_.File("file", "not a folder");
    const struct {
        std::string folder;
        std::string said;
    } cases[] = {
        {"reports", "the reports folder \"reports\" (QX_TEST_CASES) is not named by its full path, and each test "
                    "program runs in a folder of its own: name it from /; no case is run\n"},
        {(dir_ / "missing").string(), "no report of the cases can be written in the reports folder " +
                                          (dir_ / "missing").string() + " (QX_TEST_CASES): " + std::strerror(ENOENT) +
                                          "; no case is run\n"},
        {file, "no report of the cases can be written in the reports folder " + file +
                   " (QX_TEST_CASES): " + std::strerror(ENOTDIR) + "; no case is run\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const ProcessRun run = RunSubject("Subject.Passes", c.folder);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string(QX_CASE_REPORT_SUBJECT) + ": " + c.said);
        EXPECT_EQ(run.out.find("Subject.Passes"), std::string::npos) << run.out;
    }
    const std::string junit = dir_.File("ctest.xml", "<testsuite>\n"
                                                     "\t<testcase name=\"subject\" classname=\"subject\" "
                                                     "time=\"0.01\" status=\"fail\">\n"
                                                     "\t</testcase>\n"
                                                     "</testsuite>\n");
    EXPECT_EQ(Summed(dir_ / "missing", junit),
              "Test programs that failed outside their cases (their output is above):\n"
              "  subject: failed, leaving no report of its cases (it did not start, or ended before its first)\n"
              "Cases: 0 ran (0 passed, 0 failed), 0 skipped; 1 test program failed outside its cases (named above)\n"
              "No test program reported its cases into " +
                  (dir_ / "missing").string() +
                  ": QX_TEST_CASES must name that folder, by its full path, and the test programs must be able to "
                  "write in it\n");
}

} // namespace
