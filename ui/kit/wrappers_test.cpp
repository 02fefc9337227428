// The monitor client, global memory blocks and modules loaded by name.
#include "ui/kit/global_mem.h"
#include "ui/kit/kit_test_support.h"

#include <string>

namespace qx::kit::test {
namespace {

class WrappersTest : public KitTest {};

// With no buffer given, LoadString returns one shared buffer, so a returned pointer is good only
// until the next such call. The first pointer therefore reads "Letter" after the second load.
TEST_F(WrappersTest, SharedTextBufferHoldsTheLatestText)
{
    WCHAR* first = monitor->LoadString(419, nullptr, 10);
    EXPECT_EQ(std::u16string(first), u"A4");
    WCHAR* second = monitor->LoadString(416, nullptr, 10);
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::u16string(first), u"Letter");
    // The size counts the terminator: four characters leave room for three letters of "Letter".
    WCHAR own[4];
    EXPECT_EQ(std::u16string(monitor->LoadString(416, own, 4)), u"Let");
    CMonitorClient none(nullptr, u"", u"", u"");
    EXPECT_EQ(std::u16string(none.LoadString(416, nullptr, 10)), u"") << "no monitor, no text";
}

// The journal records the help calls, so its length shows whether a call really went out.
TEST_F(WrappersTest, HelpIsOpenedForAWindowAndClosedWhileItLives)
{
    const HWND window = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(monitor->ShowContextHelp(window, 3, 0, HELP_WM_HELP), 0);
    EXPECT_TRUE(qx::window::HelpJournal().empty()) << "help id 0 opens nothing";
    monitor->ShowHelp(window, 15);
    EXPECT_EQ(monitor->GetHelpWindow(), window);
    monitor->CloseHelp();
    // One entry for opening and one for HELP_QUIT; the refused call with help id 0 added none.
    auto journal = qx::window::HelpJournal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[1].command, HELP_QUIT);
    monitor->ShowHelp(window, 15);
    DestroyWindow(window);
    monitor->CloseHelp();
    // The third entry is the second opening. Closing after the owner is destroyed sends nothing,
    // but still clears the remembered window.
    EXPECT_EQ(qx::window::HelpJournal().size(), 3u) << "a destroyed owner is only forgotten";
    EXPECT_EQ(monitor->GetHelpWindow(), nullptr);
}

TEST(GlobalMemTest, FreeUnlocksEveryLockFirst)
{
    CGlobalMem memory;
    ASSERT_TRUE(memory.Alloc(GMEM_MOVEABLE, 64));
    ASSERT_TRUE(memory.Lock());
    ASSERT_TRUE(memory.Lock());
    // Kept aside because Free clears the object's own handle, and the block's state must be
    // checked afterwards.
    const HGLOBAL handle = memory.Handle();
    // The low byte of GlobalFlags is the lock count, here 2 after two locks.
    EXPECT_EQ(GlobalFlags(handle) & 0xFF, 2u);
    memory.Free();
    EXPECT_EQ(memory.Handle(), nullptr);
    EXPECT_EQ(GlobalFlags(handle), GMEM_INVALID_HANDLE);
    EXPECT_EQ(memory.Lock(), nullptr);
}

TEST(LibraryTest, AMissingModuleIsNotUsable)
{
    CComCtlLibrary library(u"NOSUCHMODULE.DLL");
    EXPECT_EQ(library.IsUsable(), 0);
    // -1 is the failure result of PropertySheet, so callers need no separate check for a missing
    // module.
    EXPECT_EQ(library.PropertySheet(nullptr), -1);
}

TEST(LibraryTest, TheCommonControlsOfferTheirPropertySheet)
{
    CComCtlLibrary library(u"COMCTL32.DLL");
    EXPECT_EQ(library.IsUsable(), 1);
    EXPECT_NE(library.GetPageCreator(), nullptr);
    EXPECT_EQ(library.PropertySheet(nullptr), -1) << "no header";
}

} // namespace
} // namespace qx::kit::test
