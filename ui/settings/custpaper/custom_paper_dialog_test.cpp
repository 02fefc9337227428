// Dialog 4001 driven by script from a settings sheet made in this process, on a QX7 whose
// model takes per-user paper sizes: typing sizes, switching the unit, saving, replacing and
// deleting papers, what closing leaves in the settings and the paper-size choice, and its
// pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/c32/percis.h"
#include "platform/module/module.h"
#include "platform/spool/winspool.h"
#include "tests/support/machine_root.h"
#include "platform/win/message_box.h"
#include "platform/window/headless.h"
#include "ui/sheet/settings_sheet.h"
#include "ui/driverui/capability_access.h"
#include "ui/driverui/util/ui_util.h"
#include "ui/settings/custpaper/custom_paper_test_support.h"
#include "ui/settings/custpaper/custom_paper_values.h"
#include "ui/settings/testing/drawn_lines.h"
#include "ui/settings/testing/settings_fixture.h"
#include "ui/sheet/choices/paper_choice.h"

namespace qx::custom_paper_test {
namespace {

// The 33xx ids are controls of the settings sheet's frame and are looked up with FindItem(frame,
// ...). The 40xx ids belong to the dialog and are looked up with GetDlgItem on the dialog's
// window.
constexpr int kCustomButton = 3341;
constexpr int kPaperSizeBox = 3327;
constexpr int kNameBox = 4012;
constexpr int kWidthEdit = 4013;
constexpr int kHeightEdit = 4015;
constexpr int kHeightScroll = 4016;
constexpr int kSaveButton = 4026;
constexpr int kUnitButton = 4027;
constexpr int kDialogCloseButton = 4028;
constexpr int kPrinterWideCheck = 4030;
constexpr int kNote = 4031;
// The unit code is the third member of a stored record, is what pdmUnits holds and is what
// ParseMeasurement takes as its second argument.
constexpr WORD kDialogInches = 1;
constexpr WORD kMillimetres = 0;

// Puts the caret behind the new text, so that a key typed next is appended: "12" followed by
// Type(u"9") is read as 129. The view is copied into a string first because SetWindowTextW needs a
// terminated text.
void SetText(HWND edit, std::u16string_view text)
{
    SetWindowTextW(edit, std::u16string(text).c_str());
    SendMessageW(edit, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
}

// Drops the records and keeps the stored order, for tests that care only about which papers are
// left.
std::vector<std::u16string> PaperNames(const std::vector<StoredPaper>& papers)
{
    std::vector<std::u16string> names;
    for (const StoredPaper& paper : papers)
        names.push_back(paper.name);
    return names;
}

// The edit field of the name box.
HWND NameField(HWND dialog) { return GetWindow(GetDlgItem(dialog, kNameBox), GW_CHILD); }

// Gives each test a settings sheet on top of the base fixture's store. A test fills the store
// through the helpers, drives the dialog with Run, then looks at what is left in the store, the
// settings and the paper-size choice. Several tests put another sheet into sheet_ before they call
// Run.
class CustomPaperDialogTest : public CustomPaperTest {
protected:
    void SetUp() override
    {
        CustomPaperTest::SetUp();
        sheet_ = Sheet();
    }
    void TearDown() override
    {
        // The sheet goes first, the reverse of SetUp, so that it never outlives what the base
        // fixture set up beneath it.
        sheet_.reset();
        CustomPaperTest::TearDown();
    }

    // Runs the sheet alone; whenever a window waits for input the next step acts on it. The
    // first step opens the dialog, with the custom paper button unless `open` is given; when
    // the steps run out the dialog is closed with its Close button and the sheet cancelled.
    void Run(std::vector<Step> steps, Step open = {})
    {
        if (!open)
            open = [](HWND frame) { qx::window::Click(FindItem(frame, kCustomButton)); };
        // The opening step acts on the sheet's frame. The click it makes brings up the dialog, so
        // the steps after it are given the dialog's window until that closes. The list was passed
        // by value, so the caller's own copy is not changed.
        steps.insert(steps.begin(), open);
        RunSteps(*sheet_, steps);
    }

    // Writes the papers straight into the store in the layout the dialog reads: a record filed
    // under the paper's name, the name filed under its index, and the count. A record is width,
    // height, unit and code, with sizes at 300 dots to the inch: {1500, 3450, kDialogInches, 48}
    // is 5 by 11.5 inches. The papers here carry codes from 48 up, a different one for each paper.
    // Papers stored earlier are not cleared first.
    static void StoreUserPapers(const std::vector<StoredPaper>& papers)
    {
        UserPaperValues values(kPrinter);
        for (size_t index = 0; index < papers.size(); ++index) {
            values.SetRecord(papers[index].name, papers[index].record);
            values.SetName(static_cast<DWORD>(index), papers[index].name);
        }
        values.SetCount(static_cast<DWORD>(papers.size()));
    }
    // Uses the same layout as StoreUserPapers, but in the printer's data. Shared papers all carry
    // the code 47, so unlike the user's papers they cannot be told apart by it.
    static void StorePrinterPapers(const std::vector<StoredPaper>& papers)
    {
        PrinterPaperValues values(kPrinter, true);
        for (size_t index = 0; index < papers.size(); ++index) {
            values.SetRecord(papers[index].name, papers[index].record);
            values.SetName(static_cast<DWORD>(index), papers[index].name);
        }
        values.SetCount(static_cast<DWORD>(papers.size()));
    }
    // Makes the dialog show inches.
    static Step InInches()
    {
        return [](HWND dialog) {
            // The button's caption names the unit now shown and a click switches to the other one,
            // so clicking without looking would turn inches into millimetres.
            if (Text(GetDlgItem(dialog, kUnitButton)) != u"Inches")
                qx::window::Click(GetDlgItem(dialog, kUnitButton));
        };
    }
    // Refers to the settings image inside the current sheet. Call it again after sheet_ is
    // replaced, and not after it is reset.
    SHEETSETTINGS& Settings() { return *sheet_->GetSettings(); }
    void CloseAfterDeleting(bool withOk);

    // A sheet made with a loaded module has to be reset before that module is freed.
    std::unique_ptr<CSettingsSheet> sheet_;
};

TEST_F(CustomPaperDialogTest, SizesAreTypedCharacterByCharacterWithinTheirLimits)
{
    PAPERRANGE range{};
    // Asked for at 300 dots to the inch both ways, so 3900 / 300 gives the 13 inches that the
    // expected texts below rely on.
    sheet_->GetCapabilities()->GetCustomPaperRange(&range, 300, 300);
    ASSERT_EQ(range.wMaxWidth, 3900) << "13 inches";
    std::vector<Step> steps = {InInches(), [](HWND dialog) {
                                   SetText(GetDlgItem(dialog, kWidthEdit), u"");
                                   SetFocus(GetDlgItem(dialog, kWidthEdit));
                               }};
    // Each round types just the last character of its text, so "12." types the point after "12".
    // The check is a step of its own because a step runs when the dialog next waits for input, and
    // by then the key has been handled.
    for (std::u16string typed : {u"1", u"12", u"12.", u"12.5"}) {
        steps.push_back([typed](HWND) { qx::window::Type(typed.substr(typed.size() - 1)); });
        steps.push_back([typed](HWND dialog) { EXPECT_EQ(Text(GetDlgItem(dialog, kWidthEdit)), typed); });
    }
    steps.push_back([](HWND) { qx::window::Type(u"."); });
    steps.push_back([](HWND dialog) {
        EXPECT_EQ(Text(GetDlgItem(dialog, kWidthEdit)), u"12.5") << "a second point";
        // Selects the ".5" of "12.5". The typed point replaces the selection, so the text never
        // holds two points and the key is accepted, unlike the one before it.
        SendMessageW(GetDlgItem(dialog, kWidthEdit), EM_SETSEL, 2, 4);
        qx::window::Type(u".");
    });
    steps.push_back([](HWND dialog) {
        EXPECT_EQ(Text(GetDlgItem(dialog, kWidthEdit)), u"12.") << "the point over the selected one";
        EXPECT_EQ(Text(NameField(dialog)), u"Untitled") << "typing a size starts a new paper";
        EXPECT_EQ(Text(GetDlgItem(dialog, kSaveButton)), u"Save");
        // The text is eight characters long, so the "8" is the ninth. The focus is still in the
        // width field from the first step, which is why Type reaches it here and in the steps
        // below.
        SetText(GetDlgItem(dialog, kWidthEdit), u"1.234567");
        qx::window::Type(u"8");
    });
    steps.push_back([](HWND dialog) {
        EXPECT_EQ(Text(GetDlgItem(dialog, kWidthEdit)), u"13.000") << "a ninth character gives the maximum";
        SetText(GetDlgItem(dialog, kWidthEdit), u"12");
        qx::window::Type(u"9");
    });
    steps.push_back([](HWND dialog) {
        EXPECT_EQ(Text(GetDlgItem(dialog, kWidthEdit)), u"13.000") << "129 inches is past the maximum";
        // A letter is refused and leaves the text alone, unlike a digit too many, which puts the
        // maximum in its place.
        qx::window::Type(u"x");
    });
    steps.push_back([](HWND dialog) {
        EXPECT_EQ(Text(GetDlgItem(dialog, kWidthEdit)), u"13.000");
        // The text is as long as it can be without being read whole, so neither the point here nor
        // the digit in the next step may change it.
        SetText(GetDlgItem(dialog, kWidthEdit), std::u16string(31, u'0'));
        qx::window::Type(u".");
    });
    steps.push_back([](HWND dialog) {
        EXPECT_EQ(Text(GetDlgItem(dialog, kWidthEdit)), std::u16string(31, u'0')) << "a line longer than is read";
        qx::window::Type(u"1");
    });
    steps.push_back(
        [](HWND dialog) { EXPECT_EQ(Text(GetDlgItem(dialog, kWidthEdit)).size(), 31u) << "nothing typed into it"; });
    Run(steps);
}

TEST_F(CustomPaperDialogTest, SwitchingTheUnitTwiceGivesTheSizeBack)
{
    // Filled by the second step with the height as it reads in millimetres after the first switch.
    std::u16string inches;
    Run({InInches(),
         [](HWND dialog) {
             SetText(GetDlgItem(dialog, kHeightEdit), u"11.23");
             SetFocus(GetDlgItem(dialog, kWidthEdit));
             qx::window::Click(GetDlgItem(dialog, kUnitButton));
         },
         [&](HWND dialog) {
             EXPECT_EQ(Text(GetDlgItem(dialog, kUnitButton)), u"Millimeters");
             inches = Text(GetDlgItem(dialog, kHeightEdit));
             // The two texts differ but must stand for the same number of dots, so the first
             // switch loses nothing. The way back is held only to within 3 dots, because the text
             // shown in each unit is rounded.
             EXPECT_EQ(ParseMeasurement(inches.c_str(), kMillimetres), ParseMeasurement(u"11.23", kDialogInches));
             qx::window::Click(GetDlgItem(dialog, kUnitButton));
         },
         [](HWND dialog) {
             const std::u16string back = Text(GetDlgItem(dialog, kHeightEdit));
             const DWORD dots = ParseMeasurement(back.c_str(), kDialogInches);
             EXPECT_NEAR(static_cast<double>(dots), ParseMeasurement(u"11.23", kDialogInches), 3.0) << "11.23 came back as "
                                                                                             << back.size();
             qx::window::Click(GetDlgItem(dialog, kDialogCloseButton));
         }});
}

TEST_F(CustomPaperDialogTest, TheScrollBarStepsTheSizeInItsUnit)
{
    // Sends what a scroll bar sends its parent: the code in the low word, the thumb's position in
    // the high word and the bar's window as lParam. The message is sent and not posted, so the
    // edit's new text can be checked on the next line of the same step.
    const auto scroll = [](HWND dialog, WORD code, WORD position = 0) {
        SendMessageW(dialog, WM_VSCROLL, MAKEWPARAM(code, position),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, kHeightScroll)));
    };
    Run({InInches(),
         [&](HWND dialog) {
             SetText(GetDlgItem(dialog, kHeightEdit), u"10");
             // A line up makes the size larger, by 0.1 inch: 10 becomes 10.100.
             scroll(dialog, SB_LINEUP);
             EXPECT_EQ(Text(GetDlgItem(dialog, kHeightEdit)), u"10.100") << "the edit's text is read first";
             EXPECT_EQ(Text(NameField(dialog)), u"Untitled");
             // A page is a whole inch, and down makes the size smaller: 10.100 becomes 9.100.
             scroll(dialog, SB_PAGEDOWN);
             EXPECT_EQ(Text(GetDlgItem(dialog, kHeightEdit)), u"9.100");
             // The thumb's position is the size in dots, so 5700 / 300 gives 19 inches, which is
             // also the largest height.
             scroll(dialog, SB_THUMBPOSITION, 5700);
             EXPECT_EQ(Text(GetDlgItem(dialog, kHeightEdit)), u"19.000");
             scroll(dialog, SB_LINEUP);
             EXPECT_EQ(Text(GetDlgItem(dialog, kHeightEdit)), u"19.000") << "kept at the maximum";
             scroll(dialog, SB_ENDSCROLL);
             EXPECT_EQ(Text(GetDlgItem(dialog, kHeightEdit)), u"19.000");
         }});
}

TEST_F(CustomPaperDialogTest, ADuplicateNameAsksBeforeReplacing)
{
    // The stored name differs from the "POSTER" typed below only in case, so the question shows
    // that names are compared without regard to case.
    StoreUserPapers({{u"Poster", {3000, 4000, kDialogInches, 48}}});
    AnswerBoxes(IDNO);
    Run({InInches(),
         [](HWND dialog) {
             SetText(GetDlgItem(dialog, kHeightEdit), u"12");
             SetFocus(GetDlgItem(dialog, kHeightEdit));
             // The key has to be typed and not set with the text: typing a size is what starts a
             // new paper, so that the button saves instead of deleting.
             qx::window::Type(u"5");
         },
         [](HWND dialog) {
             SetWindowTextW(NameField(dialog), u"POSTER");
             qx::window::Click(GetDlgItem(dialog, kSaveButton));
         },
         [](HWND dialog) {
             const std::vector<MessageBoxRecord> boxes = MessageBoxJournal();
             // A failed ASSERT leaves only this step, not the test. It keeps boxes[0] from being
             // read when no box came up, and Run still goes on to close the dialog.
             ASSERT_EQ(boxes.size(), 1u);
             EXPECT_EQ(boxes[0].text,
                       u"A custom paper already exists with that name. Do you want to replace the existing item?");
             EXPECT_EQ(boxes[0].caption, u"Custom Paper Problem");
             EXPECT_EQ(boxes[0].type, MB_TASKMODAL | MB_ICONQUESTION | MB_YESNO);
             EXPECT_EQ(Text(GetDlgItem(dialog, kSaveButton)), u"Save") << "nothing changed";
             qx::window::Click(GetDlgItem(dialog, kDialogCloseButton));
         }});
    // After the answer No, the old record is still there under its old spelling, nothing went to
    // the printer's papers and the user's papers are not marked as changed.
    EXPECT_EQ(UserPapers(), (std::vector<StoredPaper>{{u"Poster", {3000, 4000, kDialogInches, 48}}}));
    EXPECT_TRUE(PrinterPapers().empty());
    EXPECT_EQ(UserNumber(custpaper::kChangedValue), 0u);
}

TEST_F(CustomPaperDialogTest, SavingANewSizeStoresItAndChoosesIt)
{
    AnswerBoxes(IDYES);
    Run({InInches(),
         [](HWND dialog) {
             // The typed "5" completes "11.5", which is 11.5 * 300 = 3450 dots. The width typed in
             // the next step is 5 * 300 = 1500.
             SetText(GetDlgItem(dialog, kHeightEdit), u"11.");
             SetFocus(GetDlgItem(dialog, kHeightEdit));
             qx::window::Type(u"5");
         },
         [](HWND dialog) {
             SetText(GetDlgItem(dialog, kWidthEdit), u"");
             SetFocus(GetDlgItem(dialog, kWidthEdit));
             qx::window::Type(u"5");
         },
         [](HWND dialog) {
             SetWindowTextW(NameField(dialog), u"  Photo");
             qx::window::Click(GetDlgItem(dialog, kSaveButton));
         },
         [](HWND dialog) {
             // A saved paper becomes the chosen one, so the same button now offers to delete it.
             // As the only paper it sits at index 0, which is also what is kept as the last index.
             EXPECT_EQ(Text(GetDlgItem(dialog, kSaveButton)), u"Delete");
             EXPECT_EQ(SendMessageW(GetDlgItem(dialog, kNameBox), CB_GETCURSEL, 0, 0), 0);
             qx::window::Click(GetDlgItem(dialog, kDialogCloseButton));
         }});
    EXPECT_EQ(UserPapers(), (std::vector<StoredPaper>{{u"Photo", {1500, 3450, kDialogInches, 48}}}))
        << "leading blanks go; the sizes are read from the fields";
    EXPECT_EQ(UserNumber(custpaper::kChangedValue), 0u) << "cleared on closing";
    EXPECT_EQ(UserNumber(custpaper::kLastIndexValue), 0u);
    // The unary plus hands EXPECT_EQ a plain number. Without it the macro would bind a reference
    // to the field inside the settings image.
    EXPECT_EQ(+Settings().priv.pdmCustomWidth, 1500);
    EXPECT_EQ(+Settings().priv.pdmCustomHeight, 3450);
    EXPECT_EQ(+Settings().priv.pdmUnits, kDialogInches);
}

TEST_F(CustomPaperDialogTest, APlainUserSeesPrinterWidePapersButCannotChangeThem)
{
    StoreUserPapers({{u"Mine", {1000, 2000, kDialogInches, 48}}});
    StorePrinterPapers({{u"Shared", {2000, 3000, kDialogInches, 47}}});
    AsAdministrator(false);
    Run({[](HWND dialog) {
             EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kPrinterWideCheck)));
             // The user's papers are listed before the printer's, so "Mine" is item 0 and "Shared"
             // is item 1.
             qx::window::Choose(GetDlgItem(dialog, kNameBox), 1);
         },
         [](HWND dialog) {
             EXPECT_EQ(Text(NameField(dialog)), u"Shared");
             EXPECT_EQ(Text(GetDlgItem(dialog, kSaveButton)), u"Delete");
             EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSaveButton)));
             SetFocus(NameField(dialog));
             // Editing the name of a chosen paper turns Delete into Rename. For a shared paper and
             // a plain user the button has to stay disabled under either caption.
             qx::window::Type(u"2");
         },
         [](HWND dialog) {
             EXPECT_EQ(Text(GetDlgItem(dialog, kSaveButton)), u"Rename");
             EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSaveButton))) << "typing a name does not unlock it";
             // Going back to the user's own paper must enable the button again, so the lock
             // follows the chosen paper and does not stay on for the dialog.
             qx::window::Choose(GetDlgItem(dialog, kNameBox), 0);
         },
         [](HWND dialog) {
             EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kSaveButton))) << "the user's own paper";
             qx::window::Click(GetDlgItem(dialog, kDialogCloseButton));
         }});
    EXPECT_EQ(PaperNames(PrinterPapers()), std::vector<std::u16string>{u"Shared"});
}

// Neither model keeps sizes of one user's own: an administrator's sizes are shared with everyone
// without being asked, and anyone else is told that only an administrator saves sizes there.
TEST_F(CustomPaperDialogTest, WhereThePrinterKeepsNoUsersSizesOnlyAnAdministratorSavesThemForEveryone)
{
    const std::string path = (qx::test::DriverDirectory() / "libqeltagui.so").string();
    const HMODULE gui = LoadLibraryW(std::u16string(path.begin(), path.end()).c_str());
    ASSERT_NE(gui, nullptr);
    struct Model {
        const char16_t* printer;
        const char16_t* model;
        const char* name;
        bool pictured; // the dialogs of both models look alike
    };
    const Model models[] = {{u"Shared QX7", qx::driverui::test::kQx7Model, "QX7", true},
                            {u"Shared QX5", qx::driverui::test::kQx5Model, "QX5", false}};
    for (const Model& model : models) {
        for (bool administrator : {false, true}) {
            SCOPED_TRACE(testing::Message() << model.name << (administrator ? ", an administrator" : ", a plain user"));
            AsAdministrator(administrator);
            // The journal is emptied for each round because the check after Run expects no box at
            // all, and a box left from an earlier round would fail it.
            AnswerBoxes(IDOK);
            ClearMessageBoxJournal();
            sheet_ = ModelSheet(model.printer, model.model, gui);
            const char* picture = administrator ? "no_user_sizes_administrator" : "no_user_sizes_plain_user";
            Run({[&](HWND dialog) {
                     EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kPrinterWideCheck)));
                     EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kNote)));
                     EXPECT_EQ(Text(GetDlgItem(dialog, kNote)),
                               administrator ? u"This printer keeps no sizes for one person alone, so the sizes you "
                                               u"save here are shared with everyone who uses it."
                                             : u"Only an administrator can save paper sizes on this printer.");
                     SetText(NameField(dialog), u"Banne");
                     SetFocus(NameField(dialog));
                     // The last letter is typed as a key to finish "Banner", so the dialog handles
                     // a real edit of the name. That edit must not enable the button for a plain
                     // user.
                     qx::window::Type(u"r");
                 },
                 [&](HWND dialog) {
                     EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, kSaveButton)) != 0, administrator)
                         << "with a name typed";
                     if (model.pictured) {
                         EXPECT_TRUE(
                             qx::window::MatchesSnapshot(dialog, std::filesystem::path(QX_SNAPSHOT_DIR) / picture));
                     }
                     // For a plain user the button is disabled, so the click does nothing and the
                     // caption stays Save. For an administrator the paper is stored and chosen,
                     // and the caption turns to Delete.
                     qx::window::Click(GetDlgItem(dialog, kSaveButton));
                 },
                 [&](HWND dialog) {
                     EXPECT_EQ(Text(GetDlgItem(dialog, kSaveButton)), administrator ? u"Delete" : u"Save");
                     qx::window::Click(GetDlgItem(dialog, kDialogCloseButton));
                 }},
                [&](HWND frame) {
                    short stringId = 0, customIndex = -1;
                    // Finds where the generic custom size, value 47, stands in the choice's list.
                    // Choosing that item opens the dialog here, in place of the custom paper
                    // button. This step is passed last but runs first.
                    ASSERT_TRUE(sheet_->Controls().paper9052.FindValue(&stringId, 47, &customIndex));
                    qx::window::Choose(FindItem(frame, kPaperSizeBox), customIndex);
                });
            EXPECT_TRUE(MessageBoxJournal().empty()) << "nothing refused";
            EXPECT_TRUE(UserPapers(model.printer).empty());
            const std::vector<StoredPaper> shared = PrinterPapers(model.printer);
            EXPECT_EQ(PaperNames(shared), administrator ? std::vector<std::u16string>{u"Banner"} : std::vector<std::u16string>{});
            // A plain user leaves the list empty, so there is no first record to look at.
            if (!shared.empty()) {
                EXPECT_EQ(shared[0].record.wCustomCode, 47);
            }
            // The sheet was made with `gui`, so it is let go in each round and none is left when
            // the library is freed after the loops.
            sheet_.reset();
        }
    }
    FreeLibrary(gui);
}

// A name of nothing or of blanks alone is asked for, and nothing is stored.
TEST_F(CustomPaperDialogTest, SavingWithoutANameAsksForOne)
{
    AnswerBoxes(IDOK);
    for (const char16_t* name : {u"", u"   "}) {
        SCOPED_TRACE(testing::Message() << std::char_traits<char16_t>::length(name) << " blanks");
        ClearMessageBoxJournal();
        // Each name gets a fresh sheet, so the second round does not start from what the first
        // dialog left in the settings.
        sheet_ = Sheet();
        Run({[name](HWND dialog) {
                 SetWindowTextW(NameField(dialog), name);
                 qx::window::Click(GetDlgItem(dialog, kSaveButton));
             },
             [](HWND dialog) {
                 const std::vector<MessageBoxRecord> boxes = MessageBoxJournal();
                 ASSERT_EQ(boxes.size(), 1u);
                 EXPECT_EQ(boxes[0].text, u"Please specify a name for the custom paper.");
                 EXPECT_EQ(boxes[0].caption, u"Custom Paper Problem");
                 EXPECT_EQ(boxes[0].type, MB_TASKMODAL | MB_ICONINFORMATION);
                 EXPECT_EQ(Text(GetDlgItem(dialog, kSaveButton)), u"Save");
                 qx::window::Click(GetDlgItem(dialog, kDialogCloseButton));
             }});
        EXPECT_TRUE(UserPapers().empty());
        EXPECT_TRUE(PrinterPapers().empty());
    }
}

TEST_F(CustomPaperDialogTest, ThirtyTwoPrinterWidePapersAreTheMost)
{
    std::vector<StoredPaper> shared;
    // The last letters run from 'A' (65) to 65 + 31 = 96, the backquote, which stops just before
    // 'a'. The 32 names therefore stay different even when case is ignored, and none of them
    // counts as a duplicate.
    for (int n = 0; n < 32; ++n)
        shared.push_back({u"Shared " + std::u16string(1, static_cast<char16_t>(u'A' + n)), {2000, 3000, kDialogInches, 47}});
    StorePrinterPapers(shared);
    Run({[](HWND dialog) {
             // The box has to be ticked so that the paper goes to the printer's full list.
             // Unticked, it would be saved as one of the user's own papers.
             qx::window::Click(GetDlgItem(dialog, kPrinterWideCheck));
             SetText(GetDlgItem(dialog, kHeightEdit), u"4");
         },
         [](HWND dialog) {
             SetWindowTextW(NameField(dialog), u"One more");
             qx::window::Click(GetDlgItem(dialog, kSaveButton));
         },
         [](HWND) {
             const std::vector<MessageBoxRecord> boxes = MessageBoxJournal();
             ASSERT_EQ(boxes.size(), 1u);
             // Compares only the first 46 characters, which end inside the word "saved"; the rest
             // of the message is not checked.
             EXPECT_EQ(boxes[0].text.substr(0, 46), u"No more printer-wide custom papers can be save");
             EXPECT_EQ(boxes[0].type, MB_TASKMODAL | MB_ICONERROR);
         }});
    EXPECT_EQ(PrinterPapers().size(), 32u);
}

// Closing: the settings and the launching choice change only after a change of the user's
// papers, with a stored paper chosen, or while the choice shows one of the user's papers.
TEST_F(CustomPaperDialogTest, ClosingAfterDeletingAUserPaperMergesThePapersIntoTheChoice)
{
    for (const bool withOk : {false, true}) {
        SCOPED_TRACE(withOk ? "OK" : "Close");
        // Starts each way of closing from a fresh store and sheet, since the round before has
        // deleted a paper and changed the settings. The framework's own TearDown after the test
        // matches the last SetUp here.
        TearDown();
        SetUp();
        CloseAfterDeleting(withOk);
    }
}

// Deletes Beta, the middle one of three user papers, and closes the dialog by the given way. Both
// ways must give the same result: the settings take the size still shown in the fields, the change
// mark is cleared and the launching choice lists the two papers left.
void CustomPaperDialogTest::CloseAfterDeleting(bool withOk)
{
    StoreUserPapers({{u"Alpha", {1500, 2000, kDialogInches, 48}},
                     {u"Beta", {1600, 2100, kMillimetres, 49}},
                     {u"Gamma", {1700, 2200, kDialogInches, 50}}});
    auto& choice = sheet_->Controls().paper9052;
    // Kept so that the check after Run can show that the width really changed and did not happen
    // to be 1600 from the start.
    const WORD width = Settings().priv.pdmCustomWidth;
    Run({[](HWND dialog) { qx::window::Choose(GetDlgItem(dialog, kNameBox), 1); },
         [](HWND dialog) {
             EXPECT_EQ(Text(GetDlgItem(dialog, kUnitButton)), u"Millimeters") << "Beta was saved in millimetres";
             qx::window::Click(GetDlgItem(dialog, kSaveButton));
         },
         [withOk](HWND dialog) {
             EXPECT_EQ(Text(GetDlgItem(dialog, kSaveButton)), u"Save");
             // The mark is set as soon as a user paper is deleted and stays set while the dialog
             // is open. Closing uses it to see that the choice needs the new papers, then clears
             // it.
             EXPECT_EQ(UserNumber(custpaper::kChangedValue), 1u);
             if (withOk)
                 PostMessageW(dialog, RegisterWindowMessageW(u"TerminateDlg"), IDOK, 0);
             else
                 qx::window::Click(GetDlgItem(dialog, kDialogCloseButton));
         }});
    EXPECT_EQ(PaperNames(UserPapers()), (std::vector<std::u16string>{u"Alpha", u"Gamma"}));
    EXPECT_EQ(UserNumber(custpaper::kChangedValue), 0u);
    EXPECT_EQ(+Settings().priv.pdmCustomWidth, 1600) << "Beta's size, shown when it was chosen";
    EXPECT_NE(+Settings().priv.pdmCustomWidth, width);
    EXPECT_EQ(+Settings().priv.pdmUnits, kMillimetres);
    std::vector<short> custom;
    for (short index = 0; index < choice.GetList()->GetCount(); ++index) {
        short stringId = 0, value = 0;
        choice.GetPair(&stringId, &value, index);
        // Codes 48 to 62 are the user's papers, and their texts have string ids 416 above the
        // code: 48 gives 464 and 62 gives 478. Beta's 49 must be missing, while Alpha and Gamma
        // keep their codes.
        if (value >= 48 && value <= 62) {
            EXPECT_EQ(stringId, value + 416);
            custom.push_back(value);
        }
    }
    EXPECT_EQ(custom, (std::vector<short>{48, 50}));
}

TEST_F(CustomPaperDialogTest, ThePaperSizeChoiceListsTheUsersPapersAndTheLastChosen)
{
    // The codes are out of order on purpose of the check below: the choice must list the papers in
    // stored order, so the string ids come as 50 + 416 = 466, then 464, then 465.
    StoreUserPapers({{u"Alpha", {1500, 2000, kDialogInches, 50}},
                     {u"Beta", {1600, 2100, kDialogInches, 48}},
                     {u"Gamma", {1700, 2200, kDialogInches, 49}}});
    // The last index counts the stored papers from 0, so 1 means Beta, whatever its code is.
    SetUserNumber(custpaper::kLastIndexValue, 1);
    auto& choice = sheet_->Controls().paper9052;
    // Taken before the first merge and compared in both rounds. The second merge must again give
    // three more than this and not six.
    const short before = choice.GetList()->GetCount();
    for (int round = 0; round < 2; ++round) {
        choice.MergeCustomPapers();
        const short count = choice.GetList()->GetCount();
        ASSERT_EQ(count, before + 3) << "merging again replaces the papers listed";
        std::vector<short> ids;
        for (short index = count - 3; index < count; ++index) {
            short stringId = 0, value = 0;
            choice.GetPair(&stringId, &value, index);
            ids.push_back(stringId);
        }
        EXPECT_EQ(ids, (std::vector<short>{466, 464, 465}));
        // GetValue gives the position of the chosen item. The papers take the last three places,
        // so Alpha is at count - 3 and Beta at count - 2.
        EXPECT_EQ(choice.GetValue(), count - 2) << "Beta, the paper last chosen";
    }
}

TEST_F(CustomPaperDialogTest, ClosingWithoutAChangeLeavesTheSettings)
{
    StorePrinterPapers({{u"Shared", {2000, 3000, kDialogInches, 47}}});
    // A copy and not a reference, because the dialog edits the settings image in place and the
    // comparison would otherwise be with itself.
    const SHEETPRIVATE before = Settings().priv;
    Run({[](HWND dialog) {
             // Both edits stay in the dialog's fields: no paper is saved, deleted or chosen, so
             // closing must not carry the height or the unit into the settings.
             SetText(GetDlgItem(dialog, kHeightEdit), u"9");
             qx::window::Click(GetDlgItem(dialog, kUnitButton));
         },
         [](HWND dialog) { qx::window::Click(GetDlgItem(dialog, kDialogCloseButton)); }});
    EXPECT_EQ(+Settings().priv.pdmCustomHeight, +before.pdmCustomHeight);
    EXPECT_EQ(+Settings().priv.pdmUnits, +before.pdmUnits);
}

TEST_F(CustomPaperDialogTest, DeletingAPrinterWidePaperIsNoChangeOfTheUsersPapers)
{
    StorePrinterPapers({{u"Shared", {2000, 3000, kDialogInches, 47}}, {u"Other", {2100, 3100, kDialogInches, 47}}});
    // The user has no papers here, so the first shared paper is item 0 of the list.
    Run({[](HWND dialog) { qx::window::Choose(GetDlgItem(dialog, kNameBox), 0); },
         [](HWND dialog) { qx::window::Click(GetDlgItem(dialog, kSaveButton)); },
         [](HWND dialog) {
             EXPECT_EQ(UserNumber(custpaper::kChangedValue), 0u);
             qx::window::Click(GetDlgItem(dialog, kDialogCloseButton));
         }});
    EXPECT_EQ(PaperNames(PrinterPapers()), std::vector<std::u16string>{u"Other"});
}

TEST_F(CustomPaperDialogTest, AUserPaperShownByTheChoiceTakesTheSizeOnClosing)
{
    StoreUserPapers({{u"Alpha", {1000, 2000, kDialogInches, 48}}});
    // Points at Alpha, so that the merge in the opening step makes it the chosen item of the
    // choice.
    SetUserNumber(custpaper::kLastIndexValue, 0);
    auto& choice = sheet_->Controls().paper9052;
    Run({InInches(),
         [](HWND dialog) {
             // Nothing is saved or deleted, so the size reaches the settings only because the
             // launching choice shows one of the user's papers. 9 inches is 9 * 300 = 2700 dots.
             SetText(GetDlgItem(dialog, kHeightEdit), u"9");
             qx::window::Click(GetDlgItem(dialog, kDialogCloseButton));
         }},
        [&](HWND frame) {
            // Runs before the dialog opens: the choice has to list and show Alpha first, since
            // closing looks at what the launcher shows.
            choice.MergeCustomPapers();
            short stringId = 0, value = 0;
            choice.GetPair(&stringId, &value, static_cast<short>(choice.GetValue()));
            EXPECT_EQ(value, 48) << "the paper last chosen is the choice's item";
            qx::window::Click(FindItem(frame, kCustomButton));
        });
    EXPECT_EQ(+Settings().priv.pdmCustomHeight, 2700);
    EXPECT_EQ(+Settings().priv.pdmUnits, kDialogInches);
}

// A model with per-user sizes lists them in place of the generic custom size; on one without,
// the custom size item opens the dialog.
TEST_F(CustomPaperDialogTest, TheCustomSizeOfAPaperSizeChoiceOpensTheDialog)
{
    sheet_ = Sheet(true);
    auto& choice = sheet_->Controls().paper9052;
    // Set by the opening step and read again by the last one, after the dialog has closed, to find
    // the same item in the sheet's box. Both lambdas hold it by reference.
    short customIndex = -1;
    Run({InInches(),
         [](HWND dialog) {
             SetText(GetDlgItem(dialog, kHeightEdit), u"");
             SetFocus(GetDlgItem(dialog, kHeightEdit));
             qx::window::Type(u"9");
         },
         [](HWND dialog) {
             SetWindowTextW(NameField(dialog), u"Nine");
             qx::window::Click(GetDlgItem(dialog, kSaveButton));
         },
         [](HWND dialog) { qx::window::Click(GetDlgItem(dialog, kDialogCloseButton)); },
         [&](HWND frame) {
             // CB_GETLBTEXT is not told the size of the buffer, so the item's text has to fit into
             // it with its terminator.
             WCHAR line[128] = {};
             SendMessageW(FindItem(frame, kPaperSizeBox), CB_GETLBTEXT, customIndex, reinterpret_cast<LPARAM>(line));
             const std::u16string text(line);
             EXPECT_NE(text.find(u" x 9.000 in)"), std::u16string::npos) << "the custom item shows the new size";
         }},
        [&](HWND frame) {
            short stringId = 0;
            ASSERT_TRUE(choice.FindValue(&stringId, 47, &customIndex));
            qx::window::Choose(FindItem(frame, kPaperSizeBox), customIndex);
        });
    EXPECT_EQ(PaperNames(PrinterPapers(kPlainPrinter)), std::vector<std::u16string>{u"Nine"});
    EXPECT_EQ(PrinterPapers(kPlainPrinter)[0].record.wHeight, 2700);
    EXPECT_EQ(+Settings().priv.pdmCustomHeight, 2700) << "a stored paper was chosen";
    EXPECT_EQ(+Settings().priv.pdmUnits, kDialogInches);
}

// A stored value as it is, whatever its type: of the user's papers or the printer's; no
// bytes when it is missing.
qx::store::Value StoredValue(bool printerWide, const std::u16string& name)
{
    qx::store::Value value;
    if (!printerWide) {
        PerPrinterErr error = PerPrinterOK;
        PerUserComboSetting(error, custpaper::kSetName, kPrinter).RetrieveValue(name.c_str(), &value.type, &value.data);
        return value;
    }
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_READ};
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(kPrinter, &printer, &access));
    value.data.resize(1024);
    DWORD needed = 0;
    // On failure GetPrinterDataW may report the size it would have needed. Setting that to 0 makes
    // a missing value come back with no bytes instead of as a zeroed buffer. A value of more than
    // 1024 bytes also reads as missing.
    if (GetPrinterDataW(printer, name.c_str(), &value.type, value.data.data(), 1024, &needed) != ERROR_SUCCESS)
        needed = 0;
    value.data.resize(needed);
    ClosePrinter(printer);
    return value;
}

qx::store::Value TextValue(std::u16string_view text)
{
    // The vector starts out zeroed and is one character longer than the text, which gives the
    // terminator that a stored string carries: "Gamma" takes (5 + 1) * 2 = 12 bytes.
    qx::store::Value value{REG_SZ, std::vector<BYTE>((text.size() + 1) * sizeof(char16_t))};
    std::memcpy(value.data.data(), text.data(), text.size() * sizeof(char16_t));
    return value;
}

// A name this dialog cannot read (a number in its place, or a printer-wide name longer than
// printer data gives back) is not listed; deleting a paper before it moves it down whole.
TEST_F(CustomPaperDialogTest, DeletingMovesEveryLaterNameDownWholeThoughItCannotBeRead)
{
    const std::u16string longName(128, u'L');
    const DWORD seven = 7;
    const struct {
        // In both cases the middle one of three names cannot be read. `unreadable` is the exact
        // type and bytes expected in its slot, and they must turn up one slot lower after the
        // deletion.
        const char* name;
        bool printerWide;
        qx::store::Value unreadable;
    } cases[] = {
        {"a number among the user's names", false,
         {REG_DWORD, std::vector<BYTE>(reinterpret_cast<const BYTE*>(&seven), reinterpret_cast<const BYTE*>(&seven + 1))}},
        {"a long printer-wide name", true, TextValue(longName)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const std::vector<StoredPaper> papers = {{u"Alpha", {1500, 2000, kDialogInches, c.printerWide ? WORD{47} : WORD{48}}},
                                                 {longName, {1600, 2100, kDialogInches, c.printerWide ? WORD{47} : WORD{49}}},
                                                 {u"Gamma", {1700, 2200, kDialogInches, c.printerWide ? WORD{47} : WORD{50}}}};
        if (c.printerWide) {
            StorePrinterPapers(papers);
        } else {
            StoreUserPapers(papers);
            PerPrinterErr error = PerPrinterOK;
            // Overwrites the name at index 1 with a number after the papers are stored. The record
            // filed under the long name stays, so only the way from the index to the record is
            // broken.
            PerUserComboSetting(error, custpaper::kSetName, kPrinter).StoreDWord(u"Cust:Set:1", seven);
        }
        Run({[](HWND dialog) {
                 EXPECT_EQ(SendMessageW(GetDlgItem(dialog, kNameBox), CB_GETCOUNT, 0, 0), 2) << "Alpha and Gamma";
                 qx::window::Choose(GetDlgItem(dialog, kNameBox), 0);
             },
             [](HWND dialog) {
                 EXPECT_EQ(Text(GetDlgItem(dialog, kSaveButton)), u"Delete");
                 qx::window::Click(GetDlgItem(dialog, kSaveButton));
             },
             [](HWND dialog) {
                 const HWND names = GetDlgItem(dialog, kNameBox);
                 ASSERT_EQ(SendMessageW(names, CB_GETCOUNT, 0, 0), 1);
                 WCHAR text[64] = {};
                 SendMessageW(names, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
                 EXPECT_EQ(std::u16string(text), u"Gamma");
             }});
        const auto stored = [&c](const std::u16string& name) { return StoredValue(c.printerWide, name); };
        // The count covers unreadable names too: three less the deleted one is 2, stored as four
        // bytes with the lowest first, although the list shows a single paper.
        EXPECT_EQ(stored(custpaper::kCountValue).data, (std::vector<BYTE>{2, 0, 0, 0}));
        // Slot 0 held Alpha and now holds the unreadable name, slot 1 holds Gamma and slot 2 must
        // be gone. Otherwise Gamma would be stored twice.
        const qx::store::Value first = stored(custpaper::SetValueName(0));
        EXPECT_EQ(first.type, c.unreadable.type);
        EXPECT_EQ(first.data, c.unreadable.data) << "the unreadable name moved down as it was";
        EXPECT_EQ(stored(custpaper::SetValueName(1)).data, TextValue(u"Gamma").data);
        EXPECT_TRUE(stored(custpaper::SetValueName(2)).data.empty());
        EXPECT_TRUE(stored(custpaper::RecordValueName(u"Alpha")).data.empty()) << "the deleted paper's record";
        EXPECT_EQ(stored(custpaper::RecordValueName(longName)).data.size(), sizeof(CUSTPAPERREC))
            << "the record of the name that cannot be read stays";
    }
}

// Another process changing the papers waits only for the store, never for a person: the
// failure is told after the lock is released.
TEST_F(CustomPaperDialogTest, AFailureIsToldWithTheStoreUnlocked)
{
    StoreUserPapers({{u"Alpha", {1500, 2000, kDialogInches, 48}}, {u"Beta", {1600, 2100, kDialogInches, 49}}});
    std::vector<bool> unlocked;
    // Called in place of a person answering the box, so the lock is tried at the very moment the
    // message is up. Each message adds one entry, which lets the check below also count them.
    qx::SetMessageBoxAnswerer([&](const qx::MessageBoxRecord&) {
        unlocked.push_back(qx::settings::test::StoreLockIsFree(custpaper::kSetName));
        return IDOK;
    });
    Run({[](HWND dialog) { qx::window::Choose(GetDlgItem(dialog, kNameBox), 0); },
         [](HWND dialog) {
             // The count is damaged only now, once the dialog has loaded its list and Alpha is
             // chosen. The deletion therefore starts normally and fails on reading the count from
             // the store.
             PerPrinterErr error = PerPrinterOK;
             PerUserComboSetting(error, custpaper::kSetName, kPrinter).StoreStr(custpaper::kCountValue, u"two");
             qx::window::Click(GetDlgItem(dialog, kSaveButton));
         }});
    EXPECT_EQ(unlocked, std::vector<bool>{true}) << "one message, told with the store unlocked";
    EXPECT_EQ(PaperNames(UserPapers()), std::vector<std::u16string>{}) << "the damaged count is left as it is";
    PerPrinterErr error = PerPrinterOK;
    WCHAR count[8] = {};
    PerUserComboSetting(error, custpaper::kSetName, kPrinter).RetrieveStr(custpaper::kCountValue, count, 8);
    EXPECT_EQ(std::u16string(count), u"two");
}

// The name list draws each paper's mark from the driver's module: its own for a paper of the
// user's, the printer's for a shared one.
TEST_F(CustomPaperDialogTest, PicturesInInchesAndInMillimetres)
{
    const std::string path = (qx::test::DriverDirectory() / "libqeltagui.so").string();
    const HMODULE gui = LoadLibraryW(std::u16string(path.begin(), path.end()).c_str());
    ASSERT_NE(gui, nullptr);
    // The sheet is made again with the driver's module, which the marks in the name list are drawn
    // from.
    sheet_ = Sheet(false, gui);
    StoreUserPapers({{u"Postcard", {1200, 1800, kDialogInches, 48}}});
    StorePrinterPapers({{u"Shared banner", {2480, 5670, kMillimetres, 47}}});
    const auto snapshot = [](HWND dialog, const char* name) {
        EXPECT_TRUE(qx::window::MatchesSnapshot(dialog, std::filesystem::path(QX_SNAPSHOT_DIR) / name));
    };
    // Every picture beside the size fields draws something on the dialog's face.
    const auto drawsItsPicture = [](HWND dialog, int item) {
        // Takes the first pixel as the background and looks for one that differs. A pixel is three
        // bytes, so the search starts at 3, the second pixel. An empty picture or one of a single
        // colour gives false.
        const auto picture = qx::window::Snapshot(GetDlgItem(dialog, item));
        for (size_t i = 3; i + 2 < picture.rgb.size(); i += 3)
            if (!std::equal(picture.rgb.begin() + i, picture.rgb.begin() + i + 3, picture.rgb.begin()))
                return true;
        return false;
    };
    Run({[](HWND dialog) { qx::window::Choose(GetDlgItem(dialog, kNameBox), 0); },
         [&](HWND dialog) {
             for (int item = 4021; item <= 4025; ++item)
                 EXPECT_TRUE(drawsItsPicture(dialog, item)) << "picture " << item;
             snapshot(dialog, "user_paper_inches");
             // Choosing the shared paper, item 1 after the user's only one, also switches the
             // dialog to millimetres, the unit that paper was stored in.
             qx::window::Choose(GetDlgItem(dialog, kNameBox), 1);
         },
         [&](HWND dialog) {
             EXPECT_EQ(Text(GetDlgItem(dialog, kUnitButton)), u"Millimeters");
             snapshot(dialog, "shared_paper_millimetres");
             EXPECT_TRUE(qx::window::MatchesPicture(qx::settings::test::DrawnLines(dialog, kNameBox, 2, 1),
                                                    std::filesystem::path(QX_SNAPSHOT_DIR) / "name_list"));
             qx::window::Click(GetDlgItem(dialog, kDialogCloseButton));
         }});
    // The sheet uses the module, so it has to go before the module is freed; TearDown would come
    // too late.
    sheet_.reset();
    FreeLibrary(gui);
}

} // namespace
} // namespace qx::custom_paper_test
