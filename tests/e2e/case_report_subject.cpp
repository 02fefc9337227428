// A test program for the tests of the case reports, run by them: each case does as its name
// says, and they choose the cases it runs.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

extern char** environ;

namespace {

TEST(Subject, Passes) {}

TEST(Subject, Skips)
{
    GTEST_SKIP() << "told to";
}

// As a case that needs another process runs this program again, for one case of its own.
TEST(Subject, RunsItsProgramAgain)
{
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=Subject.Passes";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(Subject, EndsItsProgram)
{
    ::raise(SIGKILL);
}

TEST(Subject, Later) {}

TEST(Subject, Last) {}

} // namespace
