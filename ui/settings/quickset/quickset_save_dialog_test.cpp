// The Quick Set save dialog driven by script: the template each user gets, the choices it
// offers, and what OK and Cancel hand back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/module/module.h"
#include "platform/win/security.h"
#include "platform/window/headless.h"
#include "ui/kit/monitor_client.h"
#include "ui/settings/packed_text.h"
#include "ui/settings/quickset/quickset_save_dialog.h"
#include "ui/settings/quickset/quickset_store.h"
#include "ui/settings/testing/dialog_script.h"
#include "ui/settings/testing/settings_fixture.h"
#include "ui/sheet/lists/option_lists.h"
#include "tests/support/machine_root.h"

namespace qx::settings::test {
namespace {

// The dialog writes only 0 or 1 to the first two flags, so a -1 left in them shows that they were
// never written. The confirmed flag starts at 0 because the dialog writes it on OK alone.
struct Answers {
    int bindToApp = -1;
    int isPrivate = -1;
    int confirmed = 0;
    WORD templateId = 0;
};

// Runs the real dialog against a headless window system, with a real store behind it that supplies
// the application name and the administrator check.
class QuickSetSaveDialogTest : public NamedSettingsTest {
protected:
    void SetUp() override
    {
        NamedSettingsTest::SetUp();
        // Window state is shared by the whole process, so it is reset before and after each test
        // to keep one from seeing another's windows.
        qx::window::ResetForTest();
        monitor_ = std::make_unique<CMonitorClient>(u"Named test", u"KV QX7 Series Printer", u"LPT1:", kPrinter);
        // The sheet opens the dialog on the driver's module, which holds the printer picture.
        const std::string path = (qx::test::DriverDirectory() / "libqeltagui.so").string();
        gui_ = LoadLibraryW(std::u16string(path.begin(), path.end()).c_str());
        ASSERT_NE(gui_, nullptr);
    }
    void TearDown() override
    {
        if (gui_)
            FreeLibrary(gui_);
        qx::window::ResetForTest();
        NamedSettingsTest::TearDown();
    }

    // Runs the dialog for a store opened in `app`; `script` acts on the dialog window once.
    Answers Run(const char16_t* app, int isRename, std::function<void(HWND)> script)
    {
        // The dialog keeps pointers to the sheet's image, the store and the answers. Declaring it
        // last destroys it first, while all of these still exist.
        OwnerSheet owner;
        // Must precede Init, which copies the module name into the store, where the dialog later
        // reads it.
        CopyText(owner.image.priv.pdmAppModule, 32, app);
        COptionLists lists;
        CQuickSetStore store;
        store.Init(&owner, &owner.image, nullptr, monitor_.get(), &lists);
        Answers answers;
        CQuickSetSaveDialog dialog(nullptr, gui_, &owner.image, nullptr, monitor_.get(), 12, &store, isRename,
                                   &answers.bindToApp, &answers.isPrivate, &answers.confirmed, u"Letters");
        // The constructor has already fixed the template, so it can be read before the dialog
        // runs.
        answers.templateId = dialog.GetTemplateId();
        bool ran = false;
        // Returning false reports that nothing was done, either because no window is active yet or
        // because the script has had its turn.
        qx::window::SetIdleScript([&](HWND active) {
            if (!active || ran)
                return false;
            // Set before the script runs, so that an idle call made while the script pumps
            // messages does not start it again.
            ran = true;
            script(active);
            return true;
        });
        dialog.Run();
        // The idle script refers to locals of this method and must be gone before they are.
        qx::window::SetIdleScript({});
        // Without this a dialog that never opened would skip all the expectations inside the
        // script unnoticed.
        EXPECT_TRUE(ran);
        return answers;
    }

    std::unique_ptr<CMonitorClient> monitor_;
    HMODULE gui_ = nullptr;
};

TEST_F(QuickSetSaveDialogTest, AnAdministratorMayMakeANewSetPublic)
{
    const Answers answers = Run(u"WINWORD", 0, [](HWND dialog) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, CQuickSetSaveDialog::kPublicItem)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, CQuickSetSaveDialog::kBindItem)));
        // SetName greys the field after filling it, so the name is shown but cannot be typed over.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, CQuickSetSaveDialog::kNameItem)));
        WCHAR name[64] = {};
        GetWindowTextW(GetDlgItem(dialog, CQuickSetSaveDialog::kNameItem), name, 64);
        EXPECT_EQ(std::u16string(name), u"Letters");
        // Taken before the clicks, so the picture holds the untouched initial state.
        EXPECT_TRUE(qx::window::MatchesSnapshot(dialog, kSnapshots / "quickset_save_3315"));
        Click(dialog, CQuickSetSaveDialog::kPublicItem);
        Click(dialog, CQuickSetSaveDialog::kBindItem);
        Click(dialog, IDOK);
    });
    EXPECT_EQ(answers.templateId, 3315);
    EXPECT_EQ(answers.confirmed, 1);
    // The flag is the inverse of the box: ticking public gives isPrivate 0.
    EXPECT_EQ(answers.isPrivate, 0);
    EXPECT_EQ(answers.bindToApp, 1);
}

TEST_F(QuickSetSaveDialogTest, APlainUserAndARenameGetTheTemplateWithoutThePublicChoice)
{
    qx::security::ImpersonateForTest(std::nullopt);
    const Answers plain = Run(u"WINWORD", 0, [](HWND dialog) {
        // This template has no public box at all, so its value stays 0 and the set comes back
        // private, as isPrivate 1 below shows.
        EXPECT_EQ(GetDlgItem(dialog, CQuickSetSaveDialog::kPublicItem), nullptr);
        EXPECT_TRUE(qx::window::MatchesSnapshot(dialog, kSnapshots / "quickset_save_3316"));
        Click(dialog, IDOK);
    });
    EXPECT_EQ(plain.templateId, 3316);
    EXPECT_EQ(plain.isPrivate, 1);
    EXPECT_EQ(plain.bindToApp, 0);
    // The impersonation ends first, so that the plain template below is owed to the rename and not
    // to the plain user.
    RevertToSelf();
    const Answers rename = Run(u"WINWORD", 1, [](HWND dialog) { Click(dialog, IDCANCEL); });
    EXPECT_EQ(rename.templateId, 3316);
    EXPECT_EQ(rename.confirmed, 0);
}

TEST_F(QuickSetSaveDialogTest, SettingsFromExplorerCannotBeBoundToIt)
{
    // The capital E also checks that the application name is compared without regard to case.
    Run(u"Explorer", 0, [](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, CQuickSetSaveDialog::kBindItem)));
        Click(dialog, IDCANCEL);
    });
}

// From Explorer the first tab stop is greyed as the dialog starts, so the focus goes to the
// first choice left open and the keys work the dialog from there.
TEST_F(QuickSetSaveDialogTest, FromExplorerTheFocusStartsOnTheFirstChoiceLeftOpen)
{
    const Answers answers = Run(u"Explorer", 0, [](HWND dialog) {
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, CQuickSetSaveDialog::kPublicItem));
        // Space ticks the focused box and Return then presses OK. The messages are pumped in
        // between so that the tick is in place before the dialog closes.
        qx::window::PressKey(VK_SPACE);
        qx::window::PumpMessages();
        qx::window::PressKey(VK_RETURN);
    });
    EXPECT_EQ(answers.confirmed, 1);
    EXPECT_EQ(answers.isPrivate, 0) << "Space made the set public";
}

} // namespace
} // namespace qx::settings::test
