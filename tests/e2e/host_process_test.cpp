// Where a program the tests run keeps the files that take its output and input: in the test's
// own folder, or, run in one the test did not make (the clone's, a person's), in none of that;
// how long a test waits for a moment of it; and that it never outlives the test process.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"
#include "tests/support/private_folder.h"

namespace {

namespace fs = std::filesystem;

using namespace std::chrono_literals;

using qx::e2e::FilesUnder;
using qx::e2e::Read;

// A folder the test did not make as its own, as one of a person's, with a file of theirs named
// as the files of a run are; removed once the test is done.
class PersonsFolder {
public:
    PersonsFolder()
    {
        for (const char* name : {".run-out", ".run-err", ".run-in"})
            std::ofstream(folder_ / name) << "a person's file";
    }

    const fs::path& Path() const { return folder_.Path(); }

private:
    const qx::test::PrivateFolder folder_{"qx-persons-"};
};

// A run in a folder the test did not make says all it said there and leaves the person's files
// as they were; one in the test's own folder keeps the files of its output there, for the test
// to read while it runs.
TEST(RunFiles, ARunInAFolderNotTheTestsLeavesItAsItWas)
{
    const PersonsFolder persons;
    const qx::e2e::HostDirectory own("run-files");
    for (const fs::path& folder : {persons.Path(), own.Path()}) {
        SCOPED_TRACE(folder);
        qx::e2e::Launch launch =
            qx::e2e::Command({"/bin/sh", "-c", "cat; echo said >&2; pwd >&2"}, folder, own / "root");
        launch.in = qx::e2e::Input::File;
        launch.input = "given\n";
        const qx::e2e::ProcessRun run = qx::e2e::RunProcess(launch);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "given\n");
        EXPECT_EQ(run.err, "said\n" + fs::canonical(folder).string() + "\n");
    }
    EXPECT_EQ(FilesUnder(persons.Path()), (std::vector<std::string>{".run-err", ".run-in", ".run-out"}));
    for (const char* name : {".run-out", ".run-err", ".run-in"})
        EXPECT_EQ(Read(persons.Path() / name), "a person's file") << name;
    EXPECT_EQ(Read(own / ".run-out"), "given\n");
}

// While it lives, the test process takes the orphans of the programs it started (a child
// subreaper), so that it may wait for them and see how they ended.
class TakesOrphans {
public:
    TakesOrphans() { EXPECT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    ~TakesOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    TakesOrphans(const TakesOrphans&) = delete;
    TakesOrphans& operator=(const TakesOrphans&) = delete;
};

// A moment that never comes fails its case in the time given, in words that name it, and the
// program, with what it started, is ended: a program held at words it never writes, or that
// never ends, and a background program of a shell that never ends.
TEST(Moments, AMomentThatNeverComesFailsTheCaseNamingIt)
{
    const qx::e2e::HostDirectory own("moments");
    const TakesOrphans orphans;
    qx::e2e::Launch held = qx::e2e::Command({"sleep", "600"}, own.Path(), own / "root");
    qx::e2e::HoldWhenWritten(held, "never said");
    const pid_t sleeper = qx::e2e::Start(held);
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(qx::e2e::AwaitHeld(sleeper, 1s)),
                            "sleep held after it writes \"never said\" did not come within 1 s");
    int status = qx::e2e::Ended(sleeper, qx::e2e::kMomentLimit);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    const pid_t endless = qx::e2e::Start(qx::e2e::Command({"sleep", "600"}, own.Path(), own / "root"));
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(qx::e2e::Ended(endless, 1s), -1), "the end of sleep did not come within 1 s");

    // The background program started, and its id written, before the time runs.
    qx::e2e::Launch shell = qx::e2e::Command({"/bin/sh", "-c", "sleep 600 & echo $! >background; echo started; wait"},
                                             own.Path(), own / "root");
    qx::e2e::HoldWhenWritten(shell, "started");
    shell.meanwhile = [](pid_t running) {
        EXPECT_TRUE(qx::e2e::AwaitHeld(running));
        ::kill(running, SIGCONT);
    };
    shell.limit = 1s;
    qx::e2e::ProcessRun run;
    EXPECT_NONFATAL_FAILURE(run = qx::e2e::RunProcess(shell), "the end of sh did not come within 1 s");
    EXPECT_EQ(run.status, -1);
    const pid_t background = std::stoi("0" + Read(own / "background"));
    ASSERT_GT(background, 0);
    status = qx::e2e::Ended(background, qx::e2e::kMomentLimit);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

// A test process killed outright while a program it started is held: the program ends with it,
// never left stopped, and so does the program that one started in the background, deaf to the
// hang-up the system gives a group left with a stopped program, as one started by nohup is. The
// test is that test process's parent.
TEST(Moments, AHeldProgramEndsWithItsTestProcessKilled)
{
    const qx::e2e::HostDirectory own("killed-test");
    const TakesOrphans orphans;
    int told[2] = {-1, -1};
    ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
    const pid_t test = ::fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        // As a test process: starts the program, tells its id once it is held, and waits to be
        // killed.
        const std::string script = "trap '' HUP; sleep 600 & echo $! >background; echo held; wait";
        qx::e2e::Launch launch = qx::e2e::Command({"/bin/sh", "-c", script}, own.Path(), own / "root");
        qx::e2e::HoldWhenWritten(launch, "held");
        const pid_t program = qx::e2e::Start(launch);
        if (program <= 0 || !qx::e2e::AwaitHeld(program) ||
            ::write(told[1], &program, sizeof program) != static_cast<ssize_t>(sizeof program))
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(told[1]);
    pid_t program = -1;
    const bool held = ::read(told[0], &program, sizeof program) == static_cast<ssize_t>(sizeof program);
    ::close(told[0]);
    ::kill(test, SIGKILL);
    ::waitpid(test, nullptr, 0);
    ASSERT_TRUE(held) << "the program was never held";
    const pid_t background = std::stoi("0" + Read(own / "background"));
    ASSERT_GT(background, 0);
    // The held program's end first, its group left as it is: once it has ended, the program it
    // started is this process's to wait for.
    {
        const qx::e2e::Deadline deadline(program, "the end of the held program");
        siginfo_t ended{};
        ::waitid(P_PID, static_cast<id_t>(program), &ended, WEXITED | WNOWAIT);
    }
    for (const pid_t started : {background, program}) {
        const int status = qx::e2e::Ended(started, qx::e2e::kMomentLimit);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
}

} // namespace
