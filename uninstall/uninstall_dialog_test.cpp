// The dialog: its lists, the confirmation, the older systems' question, help and its pictures.
#include "platform/shell/help_viewer.h"
#include "platform/win/code_page.h"
#include "platform/win/language.h"
#include "platform/win/os_version.h"
#include "platform/window/headless.h"
#include "platform/window/window_class.h"
#include "platform/window/wingdi.h"
#include "uninstall/uninstall_dialog.h"
#include "uninstall/uninstall_fixture.h"

namespace vaskorin::test {
namespace {

// The directory of the stored pictures, set by the build.
const std::filesystem::path kSnapshots = QX_SNAPSHOT_DIR;

class UninstallDialogTest : public UninstallTest {
protected:
    // Two drivers: "QX5" with two printers and "QX7" with a local printer and a connection.
    void InstallTwoDrivers()
    {
        InstallDriver("QX5", StandardFiles("qx5"));
        InstallDriver("QX7", StandardFiles("qx7"));
        AddPrinter("QX5 Office", "QX5");
        AddPrinter("QX5 Lab", "QX5");
        AddPrinter("QX7 Desk", "QX7");
        AddConnection("QX7 Shared", "QX7");
    }
};

// Covers both ways the printer list is filled: at the start for the preselected driver, and after
// a selection change. Step 0 checks the first and chooses QX7; the next step reads the result and
// leaves.
TEST_F(UninstallDialogTest, ListsTheFirstDriverWithItsPrintersAndRefillsOnASelectionChange)
{
    InstallTwoDrivers();
    std::vector<std::string> afterChoice;
    const INT_PTR result = Run([&](HWND dialog, int step) {
        if (step == 0) {
            EXPECT_EQ(Items(dialog, kDriverList), (std::vector<std::string> {"QX5", "QX7"}));
            EXPECT_EQ(SendDlgItemMessageW(dialog, kDriverList, LB_GETCURSEL, 0, 0), 0);
            // Lab comes before Office although it was added second, so the list does not keep the
            // order of installation.
            EXPECT_EQ(Items(dialog, kPrinterList), (std::vector<std::string> {"QX5 Lab", "QX5 Office"}));
            EXPECT_NE(GetClassLongPtrW(dialog, GCLP_HICON), 0u) << "the program's icon";
            ChooseDriver(dialog, "QX7");
            return;
        }
        // Only step 1 records the list; the click on Exit follows in any step after 0, so the
        // dialog is sure to end.
        if (step == 1)
            afterChoice = Items(dialog, kPrinterList);
        qx::window::Click(GetDlgItem(dialog, kExitButton));
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(afterChoice, (std::vector<std::string> {"QX7 Desk", "QX7 Shared"}));
    // Choosing a driver and leaving must not ask anything.
    EXPECT_TRUE(Boxes().empty());
}

// A No must stop the work before anything is touched, so files, drivers and printers are all
// compared, and the dialog must still list both drivers.
TEST_F(UninstallDialogTest, NoToTheConfirmationChangesNothing)
{
    InstallTwoDrivers();
    const FileTree before = TreeOf(root());
    answer = [](const qx::MessageBoxRecord& box) {
        // MB_DEFBUTTON2 makes No the default, so pressing Enter does not delete.
        EXPECT_EQ(box.type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
        return IDNO;
    };
    Run([&](HWND dialog, int step) {
        if (step == 0) {
            qx::window::Click(GetDlgItem(dialog, kUninstallButton));
            return;
        }
        EXPECT_EQ(Items(dialog, kDriverList), (std::vector<std::string> {"QX5", "QX7"}));
        // Closes the window instead of clicking Exit, which takes the WM_CLOSE path.
        qx::window::Close(dialog);
    });
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(TreeOf(root()), before);
    EXPECT_EQ(InstalledDrivers(), (std::vector<std::string> {"QX5", "QX7"}));
    // Three local printers and one connection.
    EXPECT_EQ(InstalledPrinters().size(), 4u);
}

// Fixes the order in Uninstall: the confirmation appears first, and only then does the empty
// selection end the action.
TEST_F(UninstallDialogTest, WithoutADriverUninstallAsksAndThenDoesNothing)
{
    const FileTree before = TreeOf(root());
    Run([&](HWND dialog, int step) {
        if (step == 0) {
            EXPECT_TRUE(Items(dialog, kDriverList).empty());
            qx::window::Click(GetDlgItem(dialog, kUninstallButton));
            return;
        }
        qx::window::Click(GetDlgItem(dialog, kExitButton));
    });
    // Exactly one box: no error or other message may follow the Yes.
    EXPECT_EQ(Boxes(), (std::vector<std::pair<std::string, std::string>> {
                           {"Delete Printer Drivers", "Do you really want to delete this driver?"}}));
    EXPECT_EQ(TreeOf(root()), before);
}

// Nothing is chosen by hand here: the dialog preselects QX5, so the click removes that one, and
// refilling the lists moves the selection to QX7.
TEST_F(UninstallDialogTest, TheUninstalledDriverLeavesTheListAndTheNextIsShown)
{
    InstallTwoDrivers();
    std::vector<std::string> drivers;
    std::vector<std::string> printers;
    Run([&](HWND dialog, int step) {
        if (step == 0) {
            qx::window::Click(GetDlgItem(dialog, kUninstallButton));
            return;
        }
        drivers = Items(dialog, kDriverList);
        printers = Items(dialog, kPrinterList);
        qx::window::Click(GetDlgItem(dialog, kExitButton));
    });
    EXPECT_EQ(drivers, (std::vector<std::string> {"QX7"}));
    EXPECT_EQ(printers, (std::vector<std::string> {"QX7 Desk", "QX7 Shared"}));
    // The system's own printers are checked as well as the dialog's list, since the list is drawn
    // from the tree and could change without them.
    EXPECT_EQ(InstalledPrinters(), (std::vector<std::string> {"QX7 Desk", "QX7 Shared"}));
}

// Older systems delete the driver alone and ask before deleting its files.
TEST_F(UninstallDialogTest, OlderSystemsAskBeforeDeletingTheFiles)
{
    // Both platforms take the asking branch: NT because its major version 4 is below 5, the 9x
    // family because it is not NT at all. With the two replies that makes four passes.
    for (const DWORD platform : {VER_PLATFORM_WIN32_NT, VER_PLATFORM_WIN32_WINDOWS}) {
        for (const int reply : {IDYES, IDNO}) {
            SCOPED_TRACE(std::to_string(platform) + "/" + std::to_string(reply));
            qx::SetSystemVersionForTests({platform, 4, 0, 1381});
            // Installed again in each pass, because the pass before removed the driver whatever
            // the reply was. The fifth member names the dependent file without a directory.
            InstallDriver("QX7", {"qx7.drv", "qx7.dat", "", "", {"qx7res.so"}});
            // Written separately here, so that the dependent file is certain to exist before the
            // run.
            WriteFile(driverDirectory() / "qx7res.so");
            answer = [&](const qx::MessageBoxRecord& box) {
                // The confirmation always gets Yes, or the second question would never come; only
                // that one gets the reply under test.
                return box.text == u"Do you really want to delete this driver?" ? IDYES : reply;
            };
            Run([&](HWND dialog, int step) {
                if (step == 0)
                    qx::window::Click(GetDlgItem(dialog, kUninstallButton));
                else
                    qx::window::Click(GetDlgItem(dialog, kExitButton));
            });
            // An assertion rather than an expectation, because the next check reads the second
            // box.
            ASSERT_EQ(Boxes().size(), 2u);
            EXPECT_EQ(Boxes()[1].second,
                      "The driver files are no longer in use.  Do you want to delete these files?");
            // The driver is gone after either reply; the question concerns its files only.
            EXPECT_TRUE(InstalledDrivers().empty());
            // A file must remain exactly when the reply was No, so one comparison covers both
            // replies.
            EXPECT_EQ(std::filesystem::exists(driverDirectory() / "qx7.drv"), reply == IDNO);
            EXPECT_EQ(std::filesystem::exists(driverDirectory() / "qx7.dat"), reply == IDNO);
            // The 9x family names dependent files alone; they are files of the driver directory.
            EXPECT_EQ(std::filesystem::exists(driverDirectory() / "qx7res.so"), reply == IDNO);
        }
    }
}

// The pass without the help file must run first, as the second pass writes it and it stays.
TEST_F(UninstallDialogTest, HelpIsHiddenWithoutTheHelpFileAndStartsTheViewerWithIt)
{
    for (const bool present : {false, true}) {
        if (present)
            WriteFile(programDirectory / "VASKORIN.HLP");
        bool visible = false;
        Run([&](HWND dialog, int step) {
            if (step == 0) {
                visible = IsWindowVisible(GetDlgItem(dialog, kHelpButton));
                // A hidden button is not clicked, so the first pass adds no viewer start and the
                // total below is one.
                if (visible)
                    qx::window::Click(GetDlgItem(dialog, kHelpButton));
                return;
            }
            qx::window::Click(GetDlgItem(dialog, kExitButton));
        });
        // Compared after the run, since the value is recorded inside the dialog at step 0.
        EXPECT_EQ(visible, present);
    }
    const auto starts = qx::shell::HelpViewerStarts();
    ASSERT_EQ(starts.size(), 1u);
    // Two arguments: what is started, and then the help file's full path.
    ASSERT_EQ(starts[0].size(), 2u);
    EXPECT_EQ(starts[0][1], qx::Utf8ToUtf16((programDirectory / "VASKORIN.HLP").string()));
}

// With an empty script nobody clicks anything, so the dialog has to end by itself with the result
// of Exit.
TEST_F(UninstallDialogTest, WithoutAUserTheDialogEndsAsExitAndDeletesNothing)
{
    InstallTwoDrivers();
    const FileTree before = TreeOf(root());
    qx::window::SetIdleScript({});
    // Calls the program's entry directly, because no step function is wanted here.
    EXPECT_EQ(RunUninstaller(programDirectory), 2);
    EXPECT_EQ(TreeOf(root()), before);
    EXPECT_EQ(InstalledDrivers().size(), 2u);
}

// A system language with the title, button text and font character set the open dialog must show
// for it.
struct LanguageCase {
    LANGID language;
    const char* title;
    const char* uninstall;
    BYTE characterSet;
};

// Languages without a block, and the neutral one, must show the same English texts as the first
// block. Japanese has English texts too and differs only in its character set, so texts and font
// are checked separately.
TEST_F(UninstallDialogTest, TheTextsAndFontFollowTheSystemLanguage)
{
    const LanguageCase cases[] = {
        {MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT), "Druckertreiber löschen", "&Deinstallieren", 0},
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), "Delete Printer Drivers", "&Uninstall", 0},
        {MAKELANGID(0x36, SUBLANG_DEFAULT), "Delete Printer Drivers", "&Uninstall", 0},
        {MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), "Delete Printer Drivers", "&Uninstall", 0},
        {MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), "Delete Printer Drivers", "&Uninstall", 128},
        {MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH_CANADIAN), "Supprimer des pilotes d'imprimante", "&Désinstaller", 0},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before the dialog runs, because the language is read once, while the dialog is being
        // set up.
        qx::SetDefaultLanguageForTests(c.language);
        Run([&](HWND dialog, int) {
            // Item 0 stands for the dialog itself, so this is its title.
            EXPECT_EQ(ItemText(dialog, 0), c.title);
            EXPECT_EQ(ItemText(dialog, kUninstallButton), c.uninstall);
            LOGFONTW font {};
            // Asks the driver list and not the dialog, since SetFonts gives the new font to the
            // controls only.
            const auto listFont = reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, kDriverList, WM_GETFONT, 0, 0));
            // An assertion, because the two checks below would otherwise read an unfilled
            // structure.
            ASSERT_TRUE(GetObjectW(listFont, sizeof(font), &font));
            EXPECT_EQ(font.lfCharSet, c.characterSet);
            EXPECT_EQ(font.lfWeight, 400);
            // Leaves at the first step; everything under test is in place once the dialog is open.
            qx::window::Click(GetDlgItem(dialog, kExitButton));
        });
    }
}

// Compares the whole dialog with a stored picture, which also covers layout and button texts that
// the single checks leave out.
TEST_F(UninstallDialogTest, PicturesInEnglishAndGerman)
{
    InstallTwoDrivers();
    // With the help file present the Help button is visible and so part of both pictures.
    WriteFile(programDirectory / "VASKORIN.HLP");
    struct Picture {
        LANGID language;
        const char* name;
    };
    for (const Picture picture : {Picture {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), "uninstall_english"},
                                  Picture {MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT), "uninstall_german"}}) {
        qx::SetDefaultLanguageForTests(picture.language);
        Run([&](HWND dialog, int) {
            // The picture is compared before Exit is clicked, while the dialog is still open.
            EXPECT_TRUE(qx::window::MatchesSnapshot(dialog, kSnapshots / picture.name)) << picture.name;
            qx::window::Click(GetDlgItem(dialog, kExitButton));
        });
    }
}

} // namespace
} // namespace vaskorin::test
