/*
 * Runs real system programs and judges the launch by their exit codes. The program test(1) serves
 * as a probe for arguments, since it succeeds only if the strings it receives compare equal, and a
 * small shell script looks at its own descriptors. Exit codes start at 99, a value none of the
 * expected results has, so a code that was never written shows up.
 */
#include "platform/shell/process.h"

#include "platform/win/code_page.h"
#include "platform/win/last_error.h"
#include "platform/win/machine_root.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

using qx::shell::StartCommandLine;
using qx::shell::StartProcess;
using qx::shell::Wait;

TEST(StartProcessTest, ReportsTheExitCodeWhenWaiting)
{
    DWORD code = 99;
    ASSERT_EQ(StartCommandLine(u"/bin/true", Wait::ForExit, &code), ERROR_SUCCESS);
    EXPECT_EQ(code, 0u);
    ASSERT_EQ(StartCommandLine(u"/bin/false", Wait::ForExit, &code), ERROR_SUCCESS);
    EXPECT_EQ(code, 1u);
}

TEST(StartProcessTest, PassesEveryArgumentLiterally)
{
    // The marker file would appear only if some shell had interpreted the text. Exit code 0 shows
    // in addition that both copies arrived as single, equal arguments.
    const std::filesystem::path marker = qx::MachineRoot() / "marker";
    const std::u16string tricky = u"a b; touch " + marker.u16string() + u" && $(touch " + marker.u16string() +
                                  u") `touch x` | * > out";
    const std::vector<std::u16string> args{u"/usr/bin/test", tricky, u"=", tricky};
    DWORD code = 99;
    ASSERT_EQ(StartProcess(args, Wait::ForExit, &code), ERROR_SUCCESS);
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(StartProcessTest, QuotedCommandLineArgumentsArriveWhole)
{
    DWORD code = 99;
    ASSERT_EQ(StartCommandLine(u"/usr/bin/test \"x y;z\" = \"x y;z\"", Wait::ForExit, &code), ERROR_SUCCESS);
    // The quoted words arrive as three arguments, "x y;z", "=" and "x y;z", which test finds
    // equal.
    EXPECT_EQ(code, 0u);
    // Split differently, the same words make test fail.
    ASSERT_EQ(StartCommandLine(u"/usr/bin/test x y;z = \"x y;z\"", Wait::ForExit, &code), ERROR_SUCCESS);
    EXPECT_NE(code, 0u);
}

TEST(StartProcessTest, RefusesProgramsThatAreNotAbsolutePaths)
{
    EXPECT_EQ(StartCommandLine(u"", Wait::No, nullptr), ERROR_INVALID_PARAMETER);
    // A program of this name is normally on the search path, so the refusal shows that no search
    // takes place.
    EXPECT_EQ(StartCommandLine(u"true", Wait::No, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(StartCommandLine(u"bin/true", Wait::No, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(StartCommandLine(u"/nonexistent/program", Wait::No, nullptr), ERROR_FILE_NOT_FOUND);
    // Absolute and present, but without execute permission.
    EXPECT_EQ(StartCommandLine(u"/etc/passwd", Wait::No, nullptr), ERROR_FILE_NOT_FOUND);
}

TEST(StartProcessTest, TheChildInheritsOnlyTheStandardDescriptors)
{
    const int open = ::open("/dev/null", O_RDONLY); // without O_CLOEXEC on purpose
    ASSERT_GE(open, 3);
    const int high = ::dup2(open, 100); // a number the shell opens nothing at
    ASSERT_EQ(high, 100);
    // Descriptor 0 must be visible first: this proves that the /proc lookup works, so that the
    // absence of the other two means something.
    const std::u16string probe = u"[ -e /proc/$$/fd/0 ] && [ ! -e /proc/$$/fd/" +
                                 qx::Utf8ToUtf16(std::to_string(open)) + u" ] && [ ! -e /proc/$$/fd/100 ]";
    const std::vector<std::u16string> args{u"/bin/sh", u"-c", probe};
    DWORD code = 99;
    EXPECT_EQ(StartProcess(args, Wait::ForExit, &code), ERROR_SUCCESS);
    EXPECT_EQ(code, 0u);
    ::close(high);
    ::close(open);
}

TEST(StartProcessTest, StartsWithoutWaiting)
{
    // Success here means only that the program was started; its exit code is not collected for the
    // caller.
    EXPECT_EQ(StartCommandLine(u"/bin/true", Wait::No, nullptr), ERROR_SUCCESS);
}

} // namespace
