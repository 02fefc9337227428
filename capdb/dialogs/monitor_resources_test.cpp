// Printer pictures, menus, and the error box's owner window with its Help button.
#include "capdb/capdb_test_support.h"
#include "inc/monitor.h"
#include "inc/vp_cap.h"
#include "platform/module/resource.h"
#include "platform/window/headless.h"

#include <gtest/gtest.h>

namespace qx::capdb::test {
namespace {

TEST(MonitorResourcesTest, EachModelHasItsPrinterPicture)
{
    for (const char16_t* model : {kQx7Model, kQx5Model}) {
        const HBITMAP picture = VPCapabilities::LoadKVCPrinterBitmap(model);
        ASSERT_NE(picture, nullptr);
        BITMAP info{};
        GetObjectW(picture, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, 106);
        EXPECT_EQ(info.bmHeight, 71);
        // Each load hands over a bitmap that the caller has to delete.
        DeleteObject(picture);
    }
    EXPECT_EQ(VPCapabilities::LoadKVCPrinterBitmap(nullptr), nullptr);
    EXPECT_EQ(Monitor::MonLoadMonBitmap(0), nullptr);
    // The name is not null here, so this result does not come from the check for a null name.
    EXPECT_EQ(MonLoadMenu(nullptr, MAKEINTRESOURCEW(1)), nullptr) << "the resource library holds no menus";
}

TEST(ErrorOwnerTest, TheHelpButtonOpensTheMessagesTopic)
{
    InstallPrinter(u"Error QX7", kQx7Model, u"LPT1:");
    qx::window::ResetForTest();
    const HWND owner = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND boxOwner = nullptr;
    // Plays the user: while the box is up, it sends its owner the WM_HELP that a Help button
    // causes, then answers OK.
    SetMessageBoxAnswerer([&](const MessageBoxRecord& box) {
        boxOwner = box.owner;
        HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, 0, nullptr, 0, {}};
        SendMessageW(box.owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        return IDOK;
    });
    // Kind 5 (stop, OK and Help), help topic 0x12, box shown.
    const DWORD code = 0x15001248;
    EXPECT_EQ(Monitor::MonDoError(code, u"Error QX7", nullptr, owner), IDOK);
    // The answerer refers to a local variable, so it is removed before the test ends.
    SetMessageBoxAnswerer({});
    EXPECT_NE(boxOwner, nullptr);
    // GetParent returns null for a window that no longer exists.
    EXPECT_EQ(GetParent(boxOwner), nullptr) << "the owner window is gone after the box";
    const auto journal = qx::window::HelpJournal();
    ASSERT_EQ(journal.size(), 1u);
    // The topic is the second lowest byte of the code: 0x15001248 holds 0x12 there.
    EXPECT_EQ(journal[0].data, 0x12u);
    // Help belongs to the window given to MonDoError and not to the temporary one that owned the
    // box.
    EXPECT_EQ(journal[0].owner, owner);
    qx::window::ResetForTest();
}

} // namespace
} // namespace qx::capdb::test
