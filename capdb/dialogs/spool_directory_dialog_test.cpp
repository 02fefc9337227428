// The alternate spool directory dialog, driven by script.
#include "capdb/dialogs/spool_directory_dialog.h"

#include "common/c32/csdisk.h"
#include "common/c32/percis.h"
#include "platform/win/code_page.h"
#include "platform/win/machine_root.h"
#include "platform/window/headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::filesystem::path kSnapshots = QX_SNAPSHOT_DIR;

// Reads the value through a fresh PerUserMachine, so it sees what the dialog put in the store and
// not a cached copy. The buffer starts zeroed, so a retrieval that writes nothing reads as an
// empty string.
std::u16string StoredDirectory()
{
    PerPrinterErr error = PerPrinterOK;
    PerUserMachine store(error);
    WCHAR buffer[300] = {};
    store.RetrieveStr(u"AlternateSpoolDirectory", buffer, 300);
    return buffer;
}

// Double-clicks the list entry that holds `text`.
bool OpenEntry(HWND dialog, std::u16string_view text)
{
    const HWND list = GetDlgItem(dialog, 4204);
    // A start index of -1 searches from the first entry, and a miss returns a negative index. The
    // temporary string lives until the synchronous SendMessageW returns.
    const auto index = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(std::u16string(text).c_str()));
    if (index < 0)
        return false;
    // Aims at the middle of a row, taking rows as 13 pixels high below a 2 pixel margin: index 0
    // gives y = 8, index 3 gives y = 47. The scroll position is not considered, so the entry must
    // lie in the unscrolled part of the list.
    const LPARAM point = MAKELPARAM(10, static_cast<WORD>(2 + index * 13 + 6));
    // Down, up, double-click, up is the sequence Windows delivers for a real double-click. The
    // messages are posted, so the list acts on them only after the script step has returned;
    // callers check the outcome in their next step.
    PostMessageW(list, WM_LBUTTONDOWN, 0, point);
    PostMessageW(list, WM_LBUTTONUP, 0, point);
    PostMessageW(list, WM_LBUTTONDBLCLK, 0, point);
    PostMessageW(list, WM_LBUTTONUP, 0, point);
    return true;
}

std::u16string Text(HWND dialog, int id)
{
    WCHAR text[300] = {};
    GetDlgItemTextW(dialog, id, text, 300);
    return text;
}

class SpoolDirectoryTest : public testing::Test {
protected:
    // The stored value is deleted for every test, so an empty StoredDirectory() later means that
    // this test's dialog stored nothing.
    void SetUp() override
    {
        qx::window::ResetForTest();
        root = qx::MachineRoot();
        std::filesystem::create_directories(root / "spool");
        PerPrinterErr error = PerPrinterOK;
        PerUserMachine(error).Delete(u"AlternateSpoolDirectory");
    }
    void TearDown() override { qx::window::ResetForTest(); }

    // Runs the dialog to its end and calls `step` on each idle turn with a window active, counting
    // from 0. The script refers to locals of this call, so it is valid only while DO_SSDialog
    // runs.
    int Run(std::function<void(HWND dialog, int step)> step, DWORD kilobytes = 10)
    {
        int steps = 0;
        qx::window::SetIdleScript([&](HWND active) {
            if (!active)
                return false;
            step(active, steps++);
            return true;
        });
        WCHAR path[] = u"/var/spool/full";
        return DO_SSDialog(nullptr, kilobytes, path);
    }

    std::filesystem::path root;
};

TEST_F(SpoolDirectoryTest, AChosenDirectoryIsStoredForTheEngine)
{
    const int result = Run([&](HWND dialog, int step) {
        if (step == 0) {
            EXPECT_EQ(Text(dialog, 4208), u"/var/spool/full");
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK))) << "the disk with room opens usable";
            EXPECT_TRUE(OpenEntry(dialog, u"[spool]"));
            return;
        }
        // The double-click from step 0 has been handled by now, and the dialog shows the opened
        // directory with a trailing slash.
        if (step == 1) {
            EXPECT_EQ(Text(dialog, 4201), qx::Utf8ToUtf16((root / "spool").string()) + u"/");
            // The machine root and its free space differ from run to run; the picture shows stand-ins.
            const std::u16string current = Text(dialog, 4201);
            const std::u16string free = Text(dialog, 4203);
            SetDlgItemTextW(dialog, 4201, u"/machine-root/spool/");
            SetDlgItemTextW(dialog, 4203, u"1048576");
            SetDlgItemTextW(dialog, 4202, u"/machine-root/");
            SendDlgItemMessageW(dialog, 4202, CB_RESETCONTENT, 0, 0);
            SendDlgItemMessageW(dialog, 4202, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"/machine-root/"));
            SendDlgItemMessageW(dialog, 4202, CB_SETCURSEL, 0, 0);
            EXPECT_TRUE(qx::window::MatchesSnapshot(dialog, kSnapshots / "spool_directory"));
            // The real texts go back before OK is clicked, so that the dialog is not confirmed
            // with the picture's path.
            SetDlgItemTextW(dialog, 4201, current.c_str());
            SetDlgItemTextW(dialog, 4203, free.c_str());
        }
        qx::window::Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(StoredDirectory(), qx::Utf8ToUtf16((root / "spool").string()) + u"/");
}

TEST_F(SpoolDirectoryTest, CancelAndTheCloseBoxStoreNothing)
{
    for (bool closeBox : {false, true}) {
        const int result = Run([&](HWND dialog, int) {
            if (closeBox)
                qx::window::Close(dialog);
            else
                qx::window::Click(GetDlgItem(dialog, 4205));
        });
        EXPECT_EQ(result, 2);
    }
    EXPECT_EQ(StoredDirectory(), u"");
    // Replaces the script left by Run, whose captured locals are gone, before the dialog is called
    // directly.
    qx::window::SetIdleScript({});
    WCHAR path[] = u"";
    EXPECT_EQ(DO_SSDialog(nullptr, 10, path), 2) << "nobody answers: cancelled";
}

TEST_F(SpoolDirectoryTest, NoDiskWithRoomShowsNothing)
{
    bool shown = false;
    // 0xFFFFFFFF kilobytes is about 4 TiB; the test relies on no disk having that much free.
    EXPECT_EQ(Run([&](HWND, int) { shown = true; }, 0xFFFFFFFF), 2);
    EXPECT_FALSE(shown);
}

TEST_F(SpoolDirectoryTest, AReadOnlyDirectoryIsRefusedAndStaysRefusedAtOk)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser can write anywhere";
    // Mode 0500 lets the owner list and enter the directory but not create files in it, so the
    // dialog can open it and must then refuse it.
    std::filesystem::create_directories(root / "locked");
    ::chmod((root / "locked").c_str(), 0500);
    // Kept outside the script because the dialog no longer exists when the text is compared.
    WCHAR status[256] = {};
    const int result = Run([&](HWND dialog, int step) {
        if (step == 0) {
            OpenEntry(dialog, u"[locked]");
            return;
        }
        if (step == 1) {
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
            GetDlgItemTextW(dialog, 4206, status, 256);
            // A direct OK (as from the keyboard's default button) is checked again.
            SendMessageW(dialog, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(IsWindow(dialog));
        }
        // Step 1 also ends here: after the refused OK, Cancel is what closes the dialog, hence the
        // result 2.
        qx::window::Click(GetDlgItem(dialog, 4205));
    });
    ::chmod((root / "locked").c_str(), 0700);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(std::u16string(status), u"This directory cannot be written to.");
    EXPECT_EQ(StoredDirectory(), u"");
}

TEST(SpoolDirectoryCheckTest, NeedsADirectoryWithRoom)
{
    const std::u16string root = qx::Utf8ToUtf16(qx::MachineRoot().string());
    EXPECT_EQ(CheckSpoolDirectory(root, 1), SpoolDirectoryStatus::Usable);
    EXPECT_EQ(CheckSpoolDirectory(root, 0xFFFFFFFF), SpoolDirectoryStatus::NotEnoughRoom);
    // A missing directory and an empty name have no status of their own; both count as not
    // writable.
    EXPECT_EQ(CheckSpoolDirectory(root + u"/no such directory", 1), SpoolDirectoryStatus::NotWritable);
    EXPECT_EQ(CheckSpoolDirectory(u"", 1), SpoolDirectoryStatus::NotWritable);
}

} // namespace
