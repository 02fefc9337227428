// Two processes contending for one named mutex. The child is forked before it touches
// the mutex and reports through pipes; it ends with _exit so nothing of the test runner
// runs twice.
#include "platform/sync/mutex.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class ChildEnd { Releases, Dies };

// Child: take the mutex, say so, wait for the word, then release it (and linger until
// the parent closes the pipe) or die holding it.
[[noreturn]] void RunChild(const char16_t* name, ChildEnd end, int toParent, int fromParent)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (!mutex || WaitForSingleObject(mutex, 5000) != WAIT_OBJECT_0)
        _exit(2);
    char byte = 'h';
    if (write(toParent, &byte, 1) != 1 || read(fromParent, &byte, 1) != 1)
        _exit(3);
    if (end == ChildEnd::Dies)
        _exit(0);
    if (!ReleaseMutex(mutex))
        _exit(4);
    const ssize_t ignored = read(fromParent, &byte, 1);
    (void)ignored;
    _exit(0);
}

class TwoProcesses : public ::testing::TestWithParam<ChildEnd> {};

TEST_P(TwoProcesses, ParentWaitsWhileTheChildHoldsTheMutex)
{
    const char16_t* name = GetParam() == ChildEnd::Releases ? u"QX.test.process.release" : u"QX.test.process.die";
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(toParent[0]);
        close(toChild[1]);
        RunChild(name, GetParam(), toParent[1], toChild[0]);
    }
    close(toParent[1]);
    close(toChild[0]);

    char byte = 0;
    ASSERT_EQ(read(toParent[0], &byte, 1), 1) << "the child did not take the mutex";
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 100), WAIT_TIMEOUT);
    EXPECT_EQ(write(toChild[1], "g", 1), 1);
    EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(CloseHandle(mutex));

    close(toChild[1]);  // a lingering child reads the end of the pipe and goes
    close(toParent[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
}

INSTANTIATE_TEST_SUITE_P(NamedMutex, TwoProcesses, ::testing::Values(ChildEnd::Releases, ChildEnd::Dies),
                         [](const auto& info) { return info.param == ChildEnd::Releases ? "Releases" : "Dies"; });

} // namespace
