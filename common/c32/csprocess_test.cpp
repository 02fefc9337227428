/*
 * Tests starting programs, finding the toolbox program and reporting the system version. The first
 * test has a child program write down its arguments and compares them with the command line. The
 * toolbox and version tests change per-machine values and delete them at the end, because other
 * tests expect these to be absent.
 */
#include "common/c32/c32_test_support.h"
#include "common/c32/csosinfo.h"
#include "common/c32/csprocess.h"
#include "common/c32/cstoolbox.h"
#include "common/c32/percis.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads arguments separated by zero characters, so spaces and line breaks inside an argument are
// kept.
std::vector<std::string> ArgumentsWritten(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');)
        args.push_back(arg);
    return args;
}

TEST(CSCreateProcessTest, ArgumentsReachTheProgramLiterally)
{
    const fs::path out = c32test::ScratchPath("args.out");
    const fs::path marker = c32test::ScratchPath("injected");
    // If a shell read the line, these commands would create the marker file; passed on literally,
    // they are only text.
    const std::u16string injection = u"x; touch " + marker.u16string() + u" && $(touch " + marker.u16string() + u")";
    const std::u16string line = u"args \"" + out.u16string() + u"\" \"two words\" \"" + injection +
                                u"\" `id` 'single' a\\\"quote | > <";
    ASSERT_EQ(c32test::RunChild(line), 0);
    // The first argument after "args" is the output path, so the list starts with the second. The
    // backslash before the quote makes it part of the word, giving a"quote.
    const std::vector<std::string> expected = {
        "two words", fs::path(injection).string(), "`id`", "'single'", "a\"quote", "|", ">", "<"};
    EXPECT_EQ(ArgumentsWritten(out), expected);
    EXPECT_FALSE(fs::exists(marker));
}

TEST(CSCreateProcessTest, ReportsWhetherTheProgramStarted)
{
    // 99 differs from the exit code of 1 that /bin/false gives, so the check proves that the code
    // was written.
    DWORD code = 99;
    EXPECT_TRUE(CSCreateProcess(u"/bin/false", TRUE, &code));
    EXPECT_EQ(code, 1u);
    EXPECT_TRUE(CSCreateProcess(u"/bin/true", FALSE, nullptr));
    EXPECT_TRUE(CSCreateProcessEx(u"/bin/true", 1, FALSE, TRUE));
    // A program without an absolute path is refused; there is no search for "true".
    EXPECT_FALSE(CSCreateProcess(u"true", FALSE, nullptr));
    EXPECT_FALSE(CSCreateProcess(u"winhlp32 -n 10500 QX7.HLP", FALSE, nullptr));
    EXPECT_FALSE(CSCreateProcess(u"", FALSE, nullptr));
    EXPECT_FALSE(CSCreateProcess(nullptr, FALSE, nullptr));
}

TEST(ToolboxTest, InstalledOnlyWhenTheStoreNamesAProgram)
{
    // Starts non-empty, to show that a failed call clears the buffer.
    WCHAR path[256] = {u'x'};
    EXPECT_FALSE(IsToolboxInstalled());
    EXPECT_FALSE(GetToolboxExecutable(path, 256));
    EXPECT_EQ(path[0], u'\0');

    PerPrinterErr error = PerPrinterOK;
    PerMachine machine(error);
    const std::u16string program = fs::path(C32_CHILD).u16string();
    ASSERT_EQ(machine.StoreStr(CSToolboxExecutableValue, program.c_str()), PerPrinterOK);
    EXPECT_TRUE(IsToolboxInstalled());
    ASSERT_TRUE(GetToolboxExecutable(path, 256));
    EXPECT_EQ(std::u16string(path), program);
    // The size equals the length of the path, which leaves no room for the terminator.
    EXPECT_FALSE(GetToolboxExecutable(path, static_cast<DWORD>(program.size())));

    // A file that is not executable, a relative path and a missing file: a stored name alone does
    // not make the toolbox installed.
    for (const char16_t* notAProgram : {u"/etc/passwd", u"relative/monitor", u"/nonexistent/monitor"}) {
        ASSERT_EQ(machine.StoreStr(CSToolboxExecutableValue, notAProgram), PerPrinterOK);
        EXPECT_FALSE(IsToolboxInstalled());
    }
    machine.Delete(CSToolboxExecutableValue);
}

TEST(OSVersionTest, ReportsWindows2000AndLater)
{
    EXPECT_EQ(CSGetOSVersion(), CSOSWinNT);
    EXPECT_TRUE(CSIsVersionNT5());
    EXPECT_FALSE(CSIsVersion98());
    EXPECT_FALSE(IsAsianLanguageShellPresent());

    // Checked before, during and after the switch is stored, which shows that the value is read
    // anew on each call.
    EXPECT_FALSE(CSIsVersionNTTerminalServer());
    PerPrinterErr error = PerPrinterOK;
    PerMachine machine(error);
    ASSERT_EQ(machine.StoreDWord(CSTerminalServerSwitch, 1), PerPrinterOK);
    EXPECT_TRUE(CSIsVersionNTTerminalServer());
    machine.Delete(CSTerminalServerSwitch);
    EXPECT_FALSE(CSIsVersionNTTerminalServer());
}

} // namespace
