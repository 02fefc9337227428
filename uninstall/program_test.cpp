// The program itself, run as a process without a user.
#include "platform/shell/process.h"
#include "platform/win/code_page.h"
#include "uninstall/uninstall_fixture.h"

namespace vaskorin::test {
namespace {

class ProgramTest : public UninstallTest {};

TEST_F(ProgramTest, RunWithoutAUserItExitsWithTwoAndDeletesNothing)
{
    InstallDriver("QX7", StandardFiles("qx7"));
    AddPrinter("QX7 Desk", "QX7");
    // Taken after the set-up, so the comparison below sees only what the program itself changed.
    const FileTree before = TreeOf(root());
    const std::vector<std::u16string> arguments {qx::Utf8ToUtf16(VASKORIN_PROGRAM)};
    // Starts at 0 so that the 2 expected below can only come from the process.
    DWORD exitCode = 0;
    // Waiting for the exit matters: the tree must not be compared while the program still runs.
    ASSERT_EQ(qx::shell::StartProcess(arguments, qx::shell::Wait::ForExit, &exitCode), ERROR_SUCCESS);
    EXPECT_EQ(exitCode, 2u);
    EXPECT_EQ(TreeOf(root()), before);
    EXPECT_EQ(InstalledDrivers(), std::vector<std::string> {"QX7"});
    EXPECT_EQ(InstalledPrinters(), std::vector<std::string> {"QX7 Desk"});
}

} // namespace
} // namespace vaskorin::test
