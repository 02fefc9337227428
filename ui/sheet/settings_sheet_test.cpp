// The document settings sheet opened through the spooler, driven by script and closed: the
// record it hands back, its pages, and the rules by which its controls follow the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/message_box.h"
#include "platform/window/headless.h"
#include "ui/sheet/buttons/launchers.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/driverui/driverui_test_support.h"
#include "inc/monitor.h"
#include "platform/module/module.h"
#include "ui/sheet/testing/class_word.h"
#include "ui/sheet/testing/sheet_script.h"
#include "ui/sheet/testing/sheet_test.h"
#include "tests/support/machine_root.h"

namespace qx::driverui::test {
namespace {

// The build has to define QX_SNAPSHOT_DIR or this does not compile. The names looked up in it are
// put together from the model's tag and the page or layout, such as qx7_layout2 or qx5_read_only.
const std::filesystem::path kSnapshots = QX_SNAPSHOT_DIR;

// A model under test. The layout count decides how far the entries of list 3411 go, and with it
// which steps make sense on the model.
struct Model : SheetModel {
    int layouts; // the QX5 offers no booklet
};
// The inner braces fill the SheetModel base, the number after them the layout count. The entries
// of 3411 are numbered from 0: plain, fitted page, pages per sheet, poster, booklet. So the QX7
// ends at entry 4 and the QX5 at entry 3.
const Model kModels[] = {{{kQx7Printer, kQx7Model, "qx7"}, 5}, {{kQx5Printer, kQx5Model, "qx5"}, 4}};

void ClickItem(HWND frame, int item) { qx::window::Click(Item(frame, item)); }
void ChooseItem(HWND frame, int item, int index) { qx::window::Choose(Item(frame, item), index); }

// Types a number the way a user does: focus the field, replace its contents, leave it. Setting the
// text directly would skip the key and focus messages that a control may act on.
void TypeNumber(HWND frame, int item, std::u16string_view digits)
{
    const HWND field = Item(frame, item);
    SetFocus(field);
    // Selects the whole text so that the digits replace it. Typed into a field holding 1 without
    // this, a 3 would give 13 or 31.
    SendMessageW(field, EM_SETSEL, 0, -1);
    qx::window::Type(digits, field);
    // Lets the keys reach the field before the focus moves away from it.
    qx::window::PumpMessages();
    // Hands the focus to the frame's first child, so the field is told that it lost it. Whatever
    // it does on leaving has then happened before the next step or the OK button.
    SetFocus(GetWindow(frame, GW_CHILD));
}

class SettingsSheetTest : public SheetTest<Model> {
protected:
    // The steps are taken by value and moved on, so a caller may pass a vector it wants to keep.
    // The last argument is passed through as the mode; the read-only test is the one that gives
    // it.
    LONG Open(const PRIVDEVMODE* input, PRIVDEVMODE& output, std::vector<Step> steps, DWORD mode = 0)
    {
        return RunSheet(GetParam().printer, input, output, std::move(steps), mode);
    }

    // The record an unchanged OK hands back for the printer's defaults.
    PRIVDEVMODE Unchanged()
    {
        PRIVDEVMODE out{};
        const PRIVDEVMODE start = Defaults(GetParam().printer);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a record. After a failure the caller still gets whatever is in
        // `out`.
        EXPECT_EQ(Open(&start, out, {PressOk}), IDOK);
        return out;
    }
};

TEST_P(SettingsSheetTest, OkWithoutChangesGivesTheSameRecordEachTime)
{
    // The first pass may bring the record into the sheet's own form, so the byte comparison is
    // made between the first and second pass. Against the printer's defaults only five chosen
    // fields are compared.
    const PRIVDEVMODE first = Unchanged();
    EXPECT_TRUE(IsValidDevmode(&first.dm));
    PRIVDEVMODE second{};
    EXPECT_EQ(Open(&first, second, {PressOk}), IDOK);
    EXPECT_EQ(BytesOf(second), BytesOf(first));
    const PRIVDEVMODE defaults = Defaults(GetParam().printer);
    // The unary plus makes a promoted copy of the field. EXPECT_EQ takes its arguments by
    // reference, and this way it never refers to a member inside the record. The same sign appears
    // on record fields throughout these tests.
    EXPECT_EQ(+first.dm.dmCopies, +defaults.dm.dmCopies);
    EXPECT_EQ(+first.dm.dmOrientation, +defaults.dm.dmOrientation);
    EXPECT_EQ(+first.dm.dmPaperSize, +defaults.dm.dmPaperSize);
    EXPECT_EQ(+first.pdmLayout, +defaults.pdmLayout);
    EXPECT_EQ(+first.pdmFlags, +defaults.pdmFlags);
}

TEST_P(SettingsSheetTest, CancelLeavesTheCallersRecord)
{
    const PRIVDEVMODE start = Defaults(GetParam().printer);
    PRIVDEVMODE out{};
    // A pattern other than zero, so that a write of zeros into the caller's record would show as
    // well as a write of settings. The comparison copy is taken after the fill.
    std::memset(&out, 0x5A, sizeof out);
    const PRIVDEVMODE before = out;
    EXPECT_EQ(Open(&start, out, {[](HWND frame) { ShowPage(frame, kBasicsPage); },
                                 [](HWND frame) { ClickItem(frame, 3717); }, PressCancel}),
              IDCANCEL);
    EXPECT_EQ(BytesOf(out), BytesOf(before));
}

// One edit made through the controls. The steps leave out the OK, which the loop adds, and
// `expect` judges the record that came back.
struct Edit {
    const char* name;
    std::vector<Step> steps;
    std::function<void(const PRIVDEVMODE&)> expect;
};

TEST_P(SettingsSheetTest, EditsReachTheRecord)
{
    // Each entry starts from fresh defaults and a sheet of its own, so the entries do not build on
    // one another and can be reordered or added to freely.
    const std::vector<Edit> edits = {
        {"landscape",
         {[](HWND f) { ShowPage(f, kBasicsPage); }, [](HWND f) { ClickItem(f, 3717); }},
         [](const PRIVDEVMODE& r) {
             // 2 is DMORIENT_LANDSCAPE. Paper lengths are in tenths of a millimetre: 2794 is 279.4
             // mm or 11 inches, 2159 is 215.9 mm or 8.5 inches. Turning the page leaves the length
             // the longer one instead of swapping the two.
             EXPECT_EQ(+r.dm.dmOrientation, 2);
             EXPECT_EQ(+r.dm.dmPaperLength, 2794) << "the paper's own lengths, whatever the orientation";
             EXPECT_EQ(+r.dm.dmPaperWidth, 2159);
         }},
        {"three collated copies",
         {[](HWND f) { ShowPage(f, kBasicsPage); }, [](HWND f) { TypeNumber(f, 3711, u"3"); },
          [](HWND f) { ClickItem(f, 3714); }},
         [](const PRIVDEVMODE& r) {
             // Collation is recorded twice, in the standard dmCollate field and in the lowest bit
             // of pdmFlags. With three copies both are on.
             EXPECT_EQ(+r.dm.dmCopies, 3);
             EXPECT_EQ(+r.dm.dmCollate, 1);
             EXPECT_EQ(+r.pdmFlags & 1, 1);
         }},
        {"one collated copy",
         {[](HWND f) { ShowPage(f, kBasicsPage); }, [](HWND f) { ClickItem(f, 3714); }},
         [](const PRIVDEVMODE& r) {
             // The two records of collation part here. The click sets the bit in pdmFlags, but a
             // single copy has nothing to collate, so dmCollate stays 0. Checking dmCollate alone
             // would not tell whether the option had been remembered.
             EXPECT_EQ(+r.dm.dmCopies, 1);
             EXPECT_EQ(+r.dm.dmCollate, 0);
             EXPECT_EQ(+r.pdmFlags & 1, 1) << "the option stays on for one copy";
         }},
        {"greyscale",
         {[](HWND f) { ShowPage(f, kColourPage); }, [](HWND f) { ClickItem(f, 3616); }},
         [](const PRIVDEVMODE& r) { EXPECT_EQ(+r.pdmColorMode, 1); }},
        {"best quality",
         {[](HWND f) { ClickItem(f, 3335); }},
         [](const PRIVDEVMODE& r) { EXPECT_EQ(+r.pdmPrintQuality, 0); }},
        {"sixteen pages per sheet down then right",
         {[](HWND f) { ShowPage(f, kFinishingPage); }, [](HWND f) { ChooseItem(f, 3411, 2); },
          [](HWND f) { TypeNumber(f, 3422, u"16"); }, [](HWND f) { ChooseItem(f, 3493, 2); }},
         [](const PRIVDEVMODE& r) {
             // The typed page count is itself the value of pdmLayout, while the order picked in
             // 3493 is looked for in pdmNup.
             EXPECT_EQ(+r.pdmLayout, 16);
             EXPECT_EQ(+r.pdmNup, 0x86);
         }},
        {"fitted to the page",
         {[](HWND f) { ShowPage(f, kFinishingPage); }, [](HWND f) { ChooseItem(f, 3411, 1); }},
         [](const PRIVDEVMODE& r) {
             // Two values stand for a fitted page and either is accepted. What matters is that
             // picking the entry is enough, with no paper chosen afterwards.
             EXPECT_TRUE(r.pdmLayout == 1 || r.pdmLayout == 2) << "the layout fits at once: " << r.pdmLayout;
         }},
        {"scaled to 150 percent",
         {[](HWND f) { ShowPage(f, kFinishingPage); }, [](HWND f) { ChooseItem(f, 3411, 1); },
          [](HWND f) { ClickItem(f, 3486); }, [](HWND f) { TypeNumber(f, 3415, u"150"); }},
         [](const PRIVDEVMODE& r) {
             // Entry 1 starts with fit-to-page checked, so a single click on 3486 clears it. That
             // has to come before the typing, because the scale field 3415 is disabled as long as
             // the page is fitted.
             EXPECT_EQ(+r.pdmLayout, 64) << "fit-to-page cleared scales instead";
             EXPECT_EQ(+r.pdmScale, 150);
         }},
        {"fitted again after scaling, past a visit to another page",
         {[](HWND f) { ShowPage(f, kFinishingPage); }, [](HWND f) { ChooseItem(f, 3411, 1); },
          [](HWND f) { ClickItem(f, 3486); }, [](HWND f) { ShowPage(f, kBasicsPage); },
          [](HWND f) { ShowPage(f, kFinishingPage); }, [](HWND f) { ClickItem(f, 3486); }},
         [](const PRIVDEVMODE& r) { EXPECT_TRUE(r.pdmLayout == 1 || r.pdmLayout == 2) << r.pdmLayout; }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // The test body runs many sheets in one process, so the window state left by the sheet
        // before is dropped first.
        qx::window::ResetForTest();
        const PRIVDEVMODE start = Defaults(GetParam().printer);
        // The table is const, so the OK goes onto a copy.
        std::vector<Step> steps = edit.steps;
        steps.push_back(PressOk);
        PRIVDEVMODE out{};
        // ASSERT, since after another result `out` may still be the zeroed record and the checks
        // below would report fields that were never written.
        ASSERT_EQ(Open(&start, out, steps), IDOK);
        edit.expect(out);
    }
}

TEST_P(SettingsSheetTest, EachPageShowsTheDefaults)
{
    const PRIVDEVMODE start = Defaults(GetParam().printer);
    PRIVDEVMODE out{};
    const std::string tag = GetParam().tag;
    std::vector<Step> steps;
    // The basics page comes last although other tests often open it first; the order only has to
    // reach each page once.
    for (Page page : {kPaperPage, kFinishingPage, kColourPage, kBasicsPage}) {
        // Captured by value: the steps run inside Open, after this loop has ended, when a
        // reference to the loop variable would dangle. The comparison is a step of its own, made
        // once the step that changed the page is over.
        steps.push_back([page](HWND f) { ShowPage(f, page); });
        steps.push_back([page, tag](HWND f) {
            EXPECT_TRUE(qx::window::MatchesSnapshot(f, kSnapshots / (tag + "_page" + std::to_string(page))));
        });
    }
    steps.push_back(PressCancel);
    EXPECT_EQ(Open(&start, out, steps), IDCANCEL);
}

// Looks at the control's own state, whichever page is in front. This is why the media list 3329
// can be checked while the finishing page is open.
bool Enabled(HWND frame, int item) { return IsWindowEnabled(Item(frame, item)) != 0; }
// IsWindowVisible also requires the parents to be visible, so an item on a page behind another
// reads as not shown. A check that expects true has to follow a ShowPage to the item's page.
bool Shown(HWND frame, int item) { return IsWindowVisible(Item(frame, item)) != 0; }

// The item on the page in view, when shown there (a hidden one is none).
HWND ItemInView(HWND frame, int item)
{
    // Several pages carry items with the same id, such as the Quick Set box 3311 and the setting
    // pictures. Hidden pages are passed over, so the window returned is the one a user could
    // click.
    for (HWND page = GetWindow(frame, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT))
        if (IsWindowVisible(page) && GetDlgItem(page, item) && IsWindowVisible(GetDlgItem(page, item)))
            return GetDlgItem(page, item);
    return nullptr;
}
// Only BST_CHECKED counts; a button in the third, greyed state reads as not checked.
bool Checked(HWND frame, int item) { return SendMessageW(Item(frame, item), BM_GETCHECK, 0, 0) == BST_CHECKED; }

TEST_P(SettingsSheetTest, TheFinishingPageFollowsTheLayout)
{
    const PRIVDEVMODE start = Defaults(GetParam().printer);
    PRIVDEVMODE out{};
    const std::string tag = GetParam().tag;
    const int layouts = GetParam().layouts;
    std::vector<Step> steps = {[](HWND f) { ShowPage(f, kFinishingPage); }};
    for (int layout = 0; layout < layouts; ++layout) {
        steps.push_back([layout, layouts](HWND f) {
            // Counted again before each choice, so a layout that shortened or extended the list
            // would be caught at the next round.
            EXPECT_EQ(SendMessageW(Item(f, 3411), LB_GETCOUNT, 0, 0), layouts);
            ChooseItem(f, 3411, layout);
        });
        // The picture is compared in the step after the choice. Layout 2 on the QX7 is held
        // against qx7_layout2, for instance.
        steps.push_back([layout, tag](HWND f) {
            EXPECT_TRUE(qx::window::MatchesSnapshot(f, kSnapshots / (tag + "_layout" + std::to_string(layout))));
        });
    }
    steps.push_back(PressCancel);
    EXPECT_EQ(Open(&start, out, steps), IDCANCEL);
}

// A chain of clicks with its checks inside the steps. The loop adds the cancel, so no record is
// judged here.
struct Dependency {
    const char* name;
    std::vector<Step> steps;
};

TEST_P(SettingsSheetTest, ControlsFollowTheirPartners)
{
    // Written by the first step of a case and read by later ones, hence captured by reference; it
    // outlives the runs because they end inside this test. A case that reads it has to set it
    // first.
    LRESULT allMedia = 0;
    const int booklet = GetParam().layouts == 5 ? 4 : 3; // the QX5 has no booklet: its poster again
    const std::vector<Dependency> cases = {
        {"binding waits for two-sided printing",
         {[](HWND f) { ShowPage(f, kFinishingPage); },
          [](HWND f) {
              // The defaults print one-sided, so the binding starts disabled and the click on 3487
              // is what enables it.
              EXPECT_FALSE(Enabled(f, 3488));
              ClickItem(f, 3487);
          },
          [](HWND f) {
              EXPECT_TRUE(Enabled(f, 3488));
              ShowPage(f, kBasicsPage);
          },
          [](HWND f) {
              // Collation sits on the basics page, so this shows that the effect of 3487 reaches a
              // control on another page.
              EXPECT_FALSE(Enabled(f, 3714)) << "two-sided printing blocks collation";
              ShowPage(f, kFinishingPage);
          },
          [](HWND f) { ClickItem(f, 3487); }, [](HWND f) { EXPECT_FALSE(Enabled(f, 3488)); }}},
        {"fit to page locks the scale",
         {[](HWND f) { ShowPage(f, kFinishingPage); }, [](HWND f) { ChooseItem(f, 3411, 1); },
          [](HWND f) {
              // Picking entry 1 checks 3486 by itself. As long as it is checked the three scale
              // controls are locked and the paper list 3449 is open; clearing it turns both round.
              EXPECT_TRUE(Shown(f, 3486));
              EXPECT_TRUE(Enabled(f, 3486));
              EXPECT_TRUE(Checked(f, 3486)) << "the fitted layout fits";
              EXPECT_FALSE(Enabled(f, 3415));
              EXPECT_FALSE(Enabled(f, 3416));
              EXPECT_FALSE(Enabled(f, 3417));
              EXPECT_TRUE(Enabled(f, 3449));
              ClickItem(f, 3486);
          },
          [](HWND f) {
              EXPECT_TRUE(Enabled(f, 3415));
              EXPECT_FALSE(Enabled(f, 3449)) << "scaling prints on the document's own paper";
              ShowPage(f, kBasicsPage);
          },
          [](HWND f) { ShowPage(f, kFinishingPage); },
          [](HWND f) {
              // Checked after a visit to another page, because showing the page again sets up its
              // controls anew and must not lock the box that leads back to fitting.
              EXPECT_TRUE(Enabled(f, 3486)) << "scaling leaves the way back to fitting open";
              ClickItem(f, 3486);
          },
          [](HWND f) {
              EXPECT_TRUE(Checked(f, 3486));
              EXPECT_FALSE(Enabled(f, 3415));
              EXPECT_TRUE(Enabled(f, 3449));
          }}},
        {"poster and booklet clear two-sided printing and collation",
         {[](HWND f) { ShowPage(f, kBasicsPage); }, [](HWND f) { ClickItem(f, 3714); },
          [](HWND f) { ShowPage(f, kFinishingPage); }, [](HWND f) { ClickItem(f, 3487); },
          [](HWND f) { ChooseItem(f, 3411, 3); },
          [](HWND f) {
              // Both options were switched on before the poster was picked, so finding them
              // cleared is the poster's doing and not their starting state.
              EXPECT_FALSE(Checked(f, 3487));
              EXPECT_EQ(SendMessageW(Item(f, 3426), CB_GETCURSEL, 0, 0), 0) << "a poster prints no watermark";
              EXPECT_FALSE(Enabled(f, 3426));
              ShowPage(f, kBasicsPage);
          },
          [](HWND f) { EXPECT_FALSE(Checked(f, 3714)); }}},
        {"two-sided printing offers only the media that take it, until it is cleared",
         {[&allMedia](HWND f) {
              // The full length, taken while printing is still one-sided. The narrowed list is
              // compared with it and not with a number, so the case holds for any model's media.
              allMedia = SendMessageW(Item(f, 3329), CB_GETCOUNT, 0, 0);
              ShowPage(f, kFinishingPage);
          },
          [](HWND f) { ClickItem(f, 3487); },
          [&allMedia](HWND f) {
              // The narrowed list must be shorter but not empty, or the user would be left without
              // a media to choose.
              const LRESULT twoSided = SendMessageW(Item(f, 3329), CB_GETCOUNT, 0, 0);
              EXPECT_GT(twoSided, 0);
              EXPECT_LT(twoSided, allMedia);
              ClickItem(f, 3487);
          },
          [&allMedia](HWND f) { EXPECT_EQ(SendMessageW(Item(f, 3329), CB_GETCOUNT, 0, 0), allMedia); }}},
        {"poster and booklet take the binding with two-sided printing",
         {[](HWND f) { ShowPage(f, kFinishingPage); }, [](HWND f) { ClickItem(f, 3487); },
          [](HWND f) { ClickItem(f, 3488); }, [](HWND f) { ChooseItem(f, 3411, 3); },
          [](HWND f) { ChooseItem(f, 3411, 0); },
          [](HWND f) {
              // The way back to the plain layout does not restore what the poster cleared: both
              // boxes stay off. The next click on 3487 starts from one-sided printing, and the
              // same trip is then made with the booklet.
              EXPECT_FALSE(Checked(f, 3487));
              EXPECT_FALSE(Checked(f, 3488)) << "one-sided printing shows no binding";
              EXPECT_FALSE(Enabled(f, 3488));
              ClickItem(f, 3487);
          },
          [](HWND f) { ClickItem(f, 3488); }, [booklet](HWND f) { ChooseItem(f, 3411, booklet); },
          [](HWND f) { ChooseItem(f, 3411, 0); },
          [](HWND f) {
              EXPECT_FALSE(Checked(f, 3487));
              EXPECT_FALSE(Checked(f, 3488));
          }}},
        {"two-sided printing after a poster is as it was before",
         {[&allMedia](HWND f) {
              // The poster clears two-sided printing without a click on 3487. The limits that this
              // option put on the media and on collation must go with it, and return when it is
              // clicked again.
              allMedia = SendMessageW(Item(f, 3329), CB_GETCOUNT, 0, 0);
              ShowPage(f, kFinishingPage);
          },
          [](HWND f) { ClickItem(f, 3487); }, [](HWND f) { ChooseItem(f, 3411, 3); },
          [](HWND f) { ChooseItem(f, 3411, 0); },
          [&allMedia](HWND f) {
              EXPECT_FALSE(Checked(f, 3487));
              EXPECT_EQ(SendMessageW(Item(f, 3329), CB_GETCOUNT, 0, 0), allMedia) << "every media offered again";
              ShowPage(f, kBasicsPage);
          },
          [](HWND f) {
              EXPECT_TRUE(Enabled(f, 3714)) << "collation offered again";
              ShowPage(f, kFinishingPage);
          },
          [](HWND f) { ClickItem(f, 3487); },
          [&allMedia](HWND f) {
              EXPECT_TRUE(Checked(f, 3487));
              EXPECT_LT(SendMessageW(Item(f, 3329), CB_GETCOUNT, 0, 0), allMedia) << "the next click narrows";
              ShowPage(f, kBasicsPage);
          },
          [](HWND f) { EXPECT_FALSE(Enabled(f, 3714)) << "and blocks collation"; }}},
        {"print on both sides serves the fitted page and pages per sheet, with no layout mode beside it",
         {[](HWND f) { ShowPage(f, kFinishingPage); }, [](HWND f) { ChooseItem(f, 3411, 1); },
          [](HWND f) {
              // Three items that belong to other ways of showing a layout. Visible beside 3487
              // they would offer a second answer to the same question.
              for (int mode : {3421, 3431, 3432})
                  EXPECT_FALSE(Shown(f, mode)) << mode;
              EXPECT_TRUE(Enabled(f, 3487));
              ChooseItem(f, 3411, 2);
          },
          [](HWND f) {
              for (int mode : {3421, 3431, 3432})
                  EXPECT_FALSE(Shown(f, mode)) << mode;
              EXPECT_TRUE(Enabled(f, 3487));
          }}},
        {"the standard layout box puts the list in the text panel's place",
         {[](HWND f) { ShowPage(f, kFinishingPage); },
          [](HWND f) {
              // A click on 3470 swaps the text panel 4714 for the list 3411 without choosing
              // another layout, so entry 0 is still selected afterwards.
              EXPECT_TRUE(Shown(f, 4714)) << "the panel is bound shown on the plain layout";
              ClickItem(f, 3470);
          },
          [](HWND f) {
              EXPECT_FALSE(Shown(f, 4714));
              EXPECT_TRUE(Shown(f, 3411));
              EXPECT_EQ(SendMessageW(Item(f, 3411), LB_GETCURSEL, 0, 0), 0) << "the plain layout stays";
          }}},
        {"the standard layout box shows selected while the layout is the plain one",
         {[](HWND f) { ShowPage(f, kFinishingPage); },
          [](HWND f) {
              EXPECT_TRUE(Checked(f, 3470));
              ChooseItem(f, 3411, 1);
          },
          [](HWND f) {
              // The box mirrors the layout in both directions: picking another entry clears it,
              // and clicking it goes back to entry 0 in the list and in the caption.
              EXPECT_FALSE(Checked(f, 3470));
              ClickItem(f, 3470);
          },
          [](HWND f) {
              EXPECT_TRUE(Checked(f, 3470));
              WCHAR caption[64] = {};
              GetWindowTextW(Item(f, 3410), caption, 64);
              EXPECT_EQ(std::u16string(caption), u"Normal") << "the box brings the plain layout back";
              EXPECT_EQ(SendMessageW(Item(f, 3411), LB_GETCURSEL, 0, 0), 0);
          }}},
        {"first page only explains itself until a watermark is chosen",
         {[](HWND f) { ShowPage(f, kFinishingPage); },
          [](HWND f) {
              // With no watermark the first-page check has nothing to act on, so it is greyed and
              // 4606 is there to explain why. Entry 1 of 3426 is the first real watermark, since
              // entry 0 stands for none.
              EXPECT_FALSE(Enabled(f, 3427));
              EXPECT_TRUE(Shown(f, 4606));
              ChooseItem(f, 3426, 1);
          },
          [](HWND f) {
              EXPECT_TRUE(Enabled(f, 3427));
              EXPECT_FALSE(Shown(f, 4606));
          }}},
        {"manual colour opens the advanced colour settings",
         {[](HWND f) { ShowPage(f, kColourPage); },
          [](HWND f) {
              // 3612 and 3613 exclude each other: choosing manual opens 3614, and choosing the
              // other closes it again.
              EXPECT_FALSE(Enabled(f, 3614));
              ClickItem(f, 3613);
          },
          [](HWND f) {
              EXPECT_TRUE(Enabled(f, 3614));
              ClickItem(f, 3612);
          },
          [](HWND f) { EXPECT_FALSE(Enabled(f, 3614)); }}},
        {"a dry time in seconds opens its field",
         {[](HWND f) { ShowPage(f, kBasicsPage); },
          [](HWND f) {
              // The field 4516 and its partner 4517 open and close together; 4514 is the choice
              // that takes no seconds.
              EXPECT_FALSE(Enabled(f, 4516));
              ClickItem(f, 4515);
          },
          [](HWND f) {
              EXPECT_TRUE(Enabled(f, 4516));
              EXPECT_TRUE(Enabled(f, 4517));
              ClickItem(f, 4514);
          },
          [](HWND f) {
              EXPECT_FALSE(Enabled(f, 4516));
              EXPECT_FALSE(Enabled(f, 4517));
          }}},
        {"quality follows the media",
         {[](HWND f) {
              EXPECT_TRUE(Enabled(f, 3335));
              EXPECT_TRUE(Enabled(f, 3337));
              ChooseItem(f, 3329, 3);
          },
          [](HWND f) {
              // The check that was on may have been on a quality the new media lacks, so one of
              // the other two has to hold it now.
              EXPECT_FALSE(Enabled(f, 3337)) << "transparencies offer no draft quality";
              EXPECT_TRUE(Checked(f, 3336) || Checked(f, 3335));
          }}},
    };
    // EXPECT on the result lets the later cases run even when one of them ends in an unexpected
    // way.
    for (const Dependency& c : cases) {
        SCOPED_TRACE(c.name);
        qx::window::ResetForTest();
        const PRIVDEVMODE start = Defaults(GetParam().printer);
        std::vector<Step> steps = c.steps;
        steps.push_back(PressCancel);
        PRIVDEVMODE out{};
        EXPECT_EQ(Open(&start, out, steps), IDCANCEL);
    }
}

// "More sheet papers" offers further papers for a fitted page, each with the document paper
// that fits onto it: the one chosen is the one printed on, and the sheet opened again on that
// record shows it. The QX5 has no such pair of papers, and offers none.
struct SheetPaper {
    // The text as the list 3449 shows it.
    const char16_t* name;
    short target;   // the paper printed on
    short document; // the document's paper that goes with it
};

// The text is cut at 63 characters, and a window without text gives an empty string. Returning the
// array works because WCHAR is a 16-bit char16_t here, as the return type requires.
std::u16string ShownText(HWND frame, int item)
{
    WCHAR text[64] = {};
    GetWindowTextW(Item(frame, item), text, 64);
    return text;
}

TEST_P(SettingsSheetTest, EachFurtherSheetPaperIsTheOnePrintedOn)
{
    const std::string tag = GetParam().tag;
    // The numbers are the standard DMPAPER values. Entry 0 prints a Letter document (1) on Tabloid
    // (3), entry 1 an A4 document (9) on A3 (8), entry 2 a B5 document (13) on B4 (12). Entry 3
    // goes the other way and reduces B4 (12) onto A4 (9).
    const std::vector<SheetPaper> offered =
        tag == "qx7" ? std::vector<SheetPaper>{{u"Tabloid", 3, 1}, {u"A3", 8, 9}, {u"B4 (JIS)", 12, 13}, {u"A4", 9, 12}}
                     : std::vector<SheetPaper>{};
    const Step fitted[] = {[](HWND f) { ShowPage(f, kFinishingPage); }, [](HWND f) { ChooseItem(f, 3411, 1); }};
    // The model without such papers is tested for their absence twice: on a page just fitted, and
    // on a sheet opened with a record that was saved fitted. The two paths fill the controls
    // differently.
    if (offered.empty()) {
        const Step noneOffered = [](HWND f) {
            EXPECT_TRUE(Shown(f, 3449));
            EXPECT_FALSE(Shown(f, 3451)) << "no further sheet paper to offer";
        };
        const PRIVDEVMODE start = Defaults(GetParam().printer);
        PRIVDEVMODE out{};
        ASSERT_EQ(Open(&start, out, {fitted[0], fitted[1], noneOffered, PressOk}), IDOK);
        PRIVDEVMODE again{};
        EXPECT_EQ(Open(&out, again, {fitted[0], noneOffered, PressCancel}), IDCANCEL) << "a fitted record";
        return;
    }
    // The order of `offered` is the order of the list, since each index is used both to read the
    // entry's name and to choose it.
    for (size_t i = 0; i < offered.size(); ++i) {
        const SheetPaper& paper = offered[i];
        SCOPED_TRACE(testing::Message() << "entry " << i);
        qx::window::ResetForTest();
        const PRIVDEVMODE start = Defaults(GetParam().printer);
        PRIVDEVMODE out{};
        ASSERT_EQ(Open(&start, out,
                       {fitted[0], fitted[1], [](HWND f) { ClickItem(f, 3451); },
                        [&](HWND f) {
                            // The list's length is checked before its entries are read, after the
                            // click on 3451 has switched it to the further papers. Capturing by
                            // reference is enough here because Open runs the steps before it
                            // returns.
                            const HWND list = Item(f, 3449);
                            ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(offered.size()));
                            WCHAR name[64] = {};
                            SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
                            EXPECT_EQ(std::u16string(name), paper.name);
                            ChooseItem(f, 3449, static_cast<int>(i));
                        },
                        PressOk}),
                  IDOK);
        // One choice sets two fields: the paper printed on goes to pdmTargetPaper and the
        // document's paper to dmPaperSize. For entry 1 that is 8 and 9.
        EXPECT_TRUE(out.pdmLayout == 1 || out.pdmLayout == 2) << out.pdmLayout;
        EXPECT_EQ(+out.pdmTargetPaper, paper.target);
        EXPECT_EQ(+out.dm.dmPaperSize, paper.document);
        PRIVDEVMODE again{};
        ASSERT_EQ(Open(&out, again,
                       {[](HWND f) { ShowPage(f, kFinishingPage); },
                        [&](HWND f) {
                            // 3451 is unchecked when the sheet opens, yet the list shows a paper
                            // that was only offered after a click on it. The shown name therefore
                            // has to come from the record.
                            EXPECT_FALSE(Checked(f, 3451));
                            EXPECT_EQ(ShownText(f, 3449), paper.name);
                        },
                        PressOk}),
                  IDOK);
        // An OK without edits must not fall back to one of the ordinary papers.
        EXPECT_EQ(+again.pdmTargetPaper, paper.target);
        EXPECT_EQ(+again.dm.dmPaperSize, paper.document);
    }
}

// The layout box names the chosen layout in its caption, or shows the fitted-page picture in
// its place; each label of a layout's choice shows and hides with its choice, and so do the
// picture of the enlarged page (4716) and the two-sided box (3484) that poster and booklet empty.
TEST_P(SettingsSheetTest, TheLayoutBoxFollowsTheChosenLayout)
{
    // Each label of the page that depends on the layout. The loop below looks at the full set, so
    // an entry left out here would go unnoticed when it stayed visible.
    constexpr int kLabels[] = {3492, 3413, 3436, 3430, 3442, 3434, 3498, 3499, 4716, 3484};
    // For each entry of 3411, the caption of box 3410 and the labels that may be seen. An empty
    // caption stands for the layout that shows the picture 2782 instead.
    const struct {
        int layout;
        const char16_t* caption;
        std::vector<int> shown;
    } layouts[] = {{0, u"Normal", {3484}},
                   {1, u"", {4716, 3484}},
                   {2, u"Pages per Sheet", {3492, 3484}},
                   {3, u"Poster", {3413, 4716}},
                   {4, u"Booklet", {3436, 3430}}};
    std::vector<Step> steps = {[](HWND f) { ShowPage(f, kFinishingPage); }};
    for (const auto& one : layouts) {
        steps.push_back([&one](HWND f) { ChooseItem(f, 3411, one.layout); });
        // The references stay valid because both arrays live until the test ends, and the steps
        // run before that.
        steps.push_back([&one, &kLabels](HWND f) {
            // A model whose list ends before a layout keeps the one before it.
            if (SendMessageW(Item(f, 3411), LB_GETCURSEL, 0, 0) != one.layout)
                return;
            SCOPED_TRACE(one.layout);
            WCHAR caption[64] = {};
            GetWindowTextW(Item(f, 3410), caption, 64);
            EXPECT_EQ(std::u16string(caption), one.caption);
            // Caption and picture exclude each other, so the picture is expected just for the
            // entry whose caption is empty, the fitted page.
            EXPECT_EQ(Shown(f, 2782), *one.caption == 0) << "the fitted-page picture";
            for (int label : kLabels) {
                // The labels not listed are checked too. On pages per sheet, 3492 and 3484 must be
                // visible and the other eight hidden.
                const bool expected = std::find(one.shown.begin(), one.shown.end(), label) != one.shown.end();
                EXPECT_EQ(Shown(f, label), expected) << "label " << label;
            }
        });
    }
    steps.push_back(PressCancel);
    const PRIVDEVMODE start = Defaults(GetParam().printer);
    PRIVDEVMODE out{};
    EXPECT_EQ(Open(&start, out, steps), IDCANCEL);
}

// Every page carries the seven setting pictures: the plain layout shows its picture and paper,
// any other layout the document, the turn and the sheets with their papers.
TEST_P(SettingsSheetTest, EveryPageCarriesTheSettingPictures)
{
    // Gives the ids of the setting pictures visible on the page in front, in rising order, so that
    // the result can be compared with a plain list.
    const auto shownPictures = [](HWND f, Page page) {
        std::vector<int> shown;
        HWND window = nullptr;
        // The Quick Set box 3311 marks a window as one of the sheet's pages; the frame's other
        // children are passed over.
        for (HWND child = GetWindow(f, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (IsWindowVisible(child) && GetDlgItem(child, 3311))
                window = child;
        // EXPECT, because a lambda that returns a value cannot use ASSERT.
        EXPECT_NE(window, nullptr) << page;
        for (int item = 4071; item <= 4077; ++item) {
            // Existence and visibility are separate demands: a page has all seven items whatever
            // the layout, and the layout decides which of them are seen.
            EXPECT_NE(GetDlgItem(window, item), nullptr) << "page " << page << " item " << item;
            if (IsWindowVisible(GetDlgItem(window, item)))
                shown.push_back(item);
        }
        return shown;
    };
    // The two sets have no item in common and together make up 4071 to 4077, so each picture
    // belongs to one side of the switch.
    const std::vector<int> plain = {4076, 4077};
    const std::vector<int> other = {4071, 4072, 4073, 4074, 4075};
    std::vector<Step> steps;
    for (Page page : {kPaperPage, kFinishingPage, kColourPage, kBasicsPage}) {
        steps.push_back([page](HWND f) { ShowPage(f, page); });
        // The lists are captured by reference and the page by value, since the page is a loop
        // variable and gone when the step runs.
        steps.push_back([&, page](HWND f) { EXPECT_EQ(shownPictures(f, page), plain) << page; });
    }
    steps.push_back([](HWND f) { ShowPage(f, kFinishingPage); });
    steps.push_back([](HWND f) { ChooseItem(f, 3411, 3); });
    // The poster is chosen on the finishing page, and the colour page is then opened to show that
    // the switch is not limited to the page where the layout changed.
    for (Page page : {kFinishingPage, kColourPage}) {
        steps.push_back([page](HWND f) { ShowPage(f, page); });
        steps.push_back([&, page](HWND f) { EXPECT_EQ(shownPictures(f, page), other) << page; });
    }
    steps.push_back(PressCancel);
    const PRIVDEVMODE start = Defaults(GetParam().printer);
    PRIVDEVMODE out{};
    EXPECT_EQ(Open(&start, out, steps), IDCANCEL);
}

// The document picture turns the page and the paper-size picture switches the unit: each click
// toggles, so a second click gives the record back as it was.
TEST_P(SettingsSheetTest, SettingPicturesAreShortcuts)
{
    const PRIVDEVMODE start = Defaults(GetParam().printer);
    // The unit depends on what the printer starts with, so its expected value is worked out from
    // the record: 1 becomes 0, and anything else becomes 1. The defaults are portrait, so one
    // click on the document picture gives 2.
    const struct {
        const char* name;
        Page page;
        int picture;
        std::function<int(const PRIVDEVMODE&)> field;
        int afterOneClick;
    } cases[] = {
        {"orientation", kPaperPage, 4076, [](const PRIVDEVMODE& r) { return +r.dm.dmOrientation; }, 2},
        {"unit", kBasicsPage, 4077, [](const PRIVDEVMODE& r) { return +r.pdmUnits; }, start.pdmUnits == 1 ? 0 : 1},
    };
    for (const auto& c : cases) {
        for (int clicks : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << clicks << " clicks");
            qx::window::ResetForTest();
            std::vector<Step> steps = {[&c](HWND f) { ShowPage(f, c.page); }};
            // The picture is looked up when its step runs and on the page in view, because the
            // same id exists on the other pages too.
            for (int i = 0; i < clicks; ++i)
                steps.push_back([&c](HWND f) { qx::window::Click(ItemInView(f, c.picture)); });
            steps.push_back(PressOk);
            PRIVDEVMODE out{};
            ASSERT_EQ(Open(&start, out, steps), IDOK);
            // After one click the other value is expected, after two the value of the record the
            // sheet was opened with.
            EXPECT_EQ(c.field(out), clicks == 1 ? c.afterOneClick : c.field(start));
        }
    }
}

// The plain layout shows the document and paper-size pictures; any other layout shows the
// layout's own pictures in their places.
TEST_P(SettingsSheetTest, ThePlainLayoutSwitchesThePictures)
{
    const struct {
        int layout;
        bool plain;
    } layouts[] = {{1, false}, {0, true}, {3, false}};
    std::vector<Step> steps;
    for (const auto& one : layouts) {
        steps.push_back([](HWND f) { ShowPage(f, kFinishingPage); });
        steps.push_back([&one](HWND f) { ChooseItem(f, 3411, one.layout); });
        steps.push_back([](HWND f) { ShowPage(f, kPaperPage); });
        steps.push_back([&one](HWND f) {
            SCOPED_TRACE(one.layout);
            EXPECT_EQ(ItemInView(f, 4076) != nullptr, one.plain);
            EXPECT_EQ(ItemInView(f, 4071) != nullptr, !one.plain);
            ShowPage(f, kBasicsPage);
        });
        // The basics page was opened as the last act of the step before. The document picture is
        // judged on the paper page and the paper-size picture here, each against the layout
        // picture that takes its place.
        steps.push_back([&one](HWND f) {
            SCOPED_TRACE(one.layout);
            EXPECT_EQ(ItemInView(f, 4077) != nullptr, one.plain);
            EXPECT_EQ(ItemInView(f, 4074) != nullptr, !one.plain);
        });
    }
    steps.push_back(PressCancel);
    const PRIVDEVMODE start = Defaults(GetParam().printer);
    PRIVDEVMODE out{};
    EXPECT_EQ(Open(&start, out, steps), IDCANCEL);
}

// The paper size box serves a control of each layout in turn: after trips through other
// layouts the plain layout's control holds it again, and a paper chosen there reaches the record.
TEST_P(SettingsSheetTest, ThePaperBoxServesThePlainLayoutAgainAfterOtherLayouts)
{
    const struct {
        const char* name;
        std::vector<int> layouts;
    } trips[] = {{"no trip", {}}, {"fitted and back", {1, 0}}, {"poster, fitted and back", {3, 1, 0}}};
    // The empty trip is the baseline: if it fails, the fault lies with the paper box itself and
    // not with the visits to other layouts.
    for (const auto& trip : trips) {
        SCOPED_TRACE(trip.name);
        qx::window::ResetForTest();
        std::vector<Step> steps = {[](HWND f) { ShowPage(f, kFinishingPage); }};
        for (int layout : trip.layouts)
            steps.push_back([layout](HWND f) { ChooseItem(f, 3411, layout); });
        steps.push_back([](HWND f) { ShowPage(f, kPaperPage); });
        steps.push_back([](HWND f) {
            // Looked up on the page in view, because the test is about which control the box
            // serves there.
            const HWND papers = ItemInView(f, 3327);
            ASSERT_NE(papers, nullptr);
            // The exact search wants the whole entry to match, so a longer name that begins with
            // A4 is not taken. Starting at -1 searches from the first entry.
            const auto a4 = SendMessageW(papers, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(u"A4"));
            ASSERT_GE(a4, 0);
            qx::window::Choose(papers, static_cast<int>(a4));
        });
        steps.push_back(PressOk);
        const PRIVDEVMODE start = Defaults(GetParam().printer);
        PRIVDEVMODE out{};
        ASSERT_EQ(Open(&start, out, steps), IDOK);
        // 9 is DMPAPER_A4. A box still tied to another layout's control would show the choice
        // without carrying it into this field.
        EXPECT_EQ(+out.dm.dmPaperSize, 9);
    }
}

// Whatever media is chosen, the quality it leaves checked is one it offers: starting each time
// from EconoFast where offered, a media without it moves the choice to its default quality.
TEST_P(SettingsSheetTest, EveryMediaKeepsAnOfferedQualityChecked)
{
    // Best, normal and draft, in that order; the last is the one that some media do not offer.
    constexpr int kQualities[] = {3335, 3336, 3337};
    const PRIVDEVMODE start = Defaults(GetParam().printer);
    PRIVDEVMODE out{};
    ASSERT_EQ(Open(&start, out,
                   {[&kQualities](HWND f) {
                        const HWND media = Item(f, 3329);
                        const auto count = static_cast<int>(SendMessageW(media, CB_GETCOUNT, 0, 0));
                        // With a single media there would be no change to observe. An ASSERT in a
                        // step ends that step only, so the cancel after it still closes the sheet.
                        ASSERT_GT(count, 1);
                        for (int i = 0; i < count; ++i) {
                            SCOPED_TRACE(i);
                            // Draft is the quality a media change can take away, so each round
                            // starts from it where the current media allows the click. Otherwise
                            // the round starts from the quality the last media left.
                            if (Enabled(f, 3337)) {
                                ClickItem(f, 3337);
                                qx::window::PumpMessages();
                            }
                            // The messages are pumped here by hand, because the whole loop runs
                            // inside one step and the checks follow at once.
                            qx::window::Choose(media, i);
                            qx::window::PumpMessages();
                            int checked = 0;
                            for (int quality : kQualities)
                                if (Checked(f, quality)) {
                                    ++checked;
                                    EXPECT_TRUE(Enabled(f, quality)) << "quality " << quality;
                                }
                            // Exactly one: none would leave the quality undecided, and two would
                            // mean that the old choice was not cleared.
                            EXPECT_EQ(checked, 1);
                        }
                    },
                    PressCancel}),
              IDCANCEL);
}

TEST_P(SettingsSheetTest, NoWatermarkClearsTheTextEvenWithTheFirstPageCheckOn)
{
    PRIVDEVMODE start = Defaults(GetParam().printer);
    // Builds a record with a watermark already on and the first-page check set, so that the sheet
    // starts with both instead of reaching them by clicks.
    start.pdmFlags |= 0x10;
    start.pdmWatermarkFlags |= 0x400;
    const std::u16string draft = u"DRAFT";
    // Copied as bytes to the field's offset, with the terminator: 5 + 1 characters, 12 bytes.
    std::memcpy(reinterpret_cast<BYTE*>(&start) + offsetof(PRIVDEVMODE, pdmWatermarkText), draft.c_str(),
                (draft.size() + 1) * sizeof(char16_t));
    // The control run. It shows that the sheet recognises the record and that an OK without edits
    // keeps flag and text, so their loss in the second run comes from choosing entry 0.
    PRIVDEVMODE kept{};
    ASSERT_EQ(Open(&start, kept, {[](HWND f) { ShowPage(f, kFinishingPage); },
                                  [](HWND f) {
                                      EXPECT_EQ(SendMessageW(Item(f, 3426), CB_GETCURSEL, 0, 0), 2) << "DRAFT";
                                      EXPECT_EQ(SendMessageW(Item(f, 3427), BM_GETCHECK, 0, 0), BST_CHECKED);
                                  },
                                  PressOk}),
              IDOK);
    EXPECT_EQ(+kept.pdmFlags & 0x10, 0x10);
    EXPECT_EQ(TextChar(kept, offsetof(PRIVDEVMODE, pdmWatermarkText), 0), u'D');
    PRIVDEVMODE none{};
    ASSERT_EQ(Open(&start, none, {[](HWND f) { ShowPage(f, kFinishingPage); },
                                  [](HWND f) { ChooseItem(f, 3426, 0); }, PressOk}),
              IDOK);
    // The flag and the text are cleared together; a leftover text would come back as soon as the
    // flag was set again.
    EXPECT_EQ(+none.pdmFlags & 0x10, 0);
    EXPECT_EQ(TextChar(none, offsetof(PRIVDEVMODE, pdmWatermarkText), 0), u'\0');
}

// The template's items that the printer binds no control to do not show: the custom paper
// button is bound only with a UI feature neither model has. Nor do the controls that would do
// nothing on these printers: "Printer status...", which opens nothing, with its information
// button, and the ink controls, which only class (0,5) reads.
TEST_P(SettingsSheetTest, NoPageShowsAButtonThePrinterLeavesUnbound)
{
    std::vector<Step> steps;
    for (Page page : {kPaperPage, kFinishingPage, kColourPage, kBasicsPage}) {
        steps.push_back([page](HWND f) { ShowPage(f, page); });
        steps.push_back([](HWND f) {
            // A null result covers both outcomes that are fine here: the page has no such item, or
            // has it hidden.
            for (int item : {3341, 4508, 4613, 3627, 3628, 3629, 3630})
                EXPECT_EQ(ItemInView(f, item), nullptr) << item;
        });
    }
    steps.push_back(PressCancel);
    const PRIVDEVMODE start = Defaults(GetParam().printer);
    PRIVDEVMODE out{};
    EXPECT_EQ(Open(&start, out, steps), IDCANCEL);
}

// Finds an entry by its text, because positions shift when the list is narrowed. CB_GETLBTEXT is
// given no buffer size, so the entries have to be shorter than 128 characters.
int IndexOfText(HWND combo, std::u16string_view text)
{
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        WCHAR line[128] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
        if (text == line)
            return static_cast<int>(i);
    }
    // Minus one is also what CB_GETCURSEL answers when nothing is selected, so callers check for
    // zero or more before they choose by this index.
    return -1;
}

// A Quick Set holding a media that two-sided printing does not offer keeps it when it is
// picked while two-sided printing has narrowed the media list.
TEST(SettingsSheetQuickSets, ASetKeepsItsMediaAfterTwoSidedNarrowedTheList)
{
    const qx::test::ScopedMachineRoot root; // the set saved here is seen by no other test
    qx::window::ResetForTest();
    InstallPrinter(kQx7Printer, kQx7Model);
    constexpr std::u16string_view kPremium = u"Premium Inkjet Paper";
    // Used in two sheets, each time looking the entry up afresh. The capture by value keeps the
    // step independent of this scope.
    const auto choosePremium = [kPremium](HWND f) {
        const int index = IndexOfText(Item(f, 3329), kPremium);
        ASSERT_GE(index, 0);
        ChooseItem(f, 3329, index);
    };
    const PRIVDEVMODE start = Defaults(kQx7Printer);
    PRIVDEVMODE premium{};
    // The first sheet only finds out which number the media has in a record. The last checks
    // compare with it, so no number is written into the test.
    ASSERT_EQ(RunSheet(kQx7Printer, &start, premium, {choosePremium, PressOk}), IDOK);

    LRESULT allMedia = 0;
    PRIVDEVMODE out{};
    ASSERT_EQ(RunSheet(kQx7Printer, &start, out,
                       {choosePremium,
                        [](HWND f) {
                            // The editable part of the combo box is a child window of its own, and
                            // that child has to receive the focus and the typing.
                            const HWND edit = GetWindow(Item(f, 3311), GW_CHILD);
                            SetFocus(edit);
                            SendMessageW(edit, EM_SETSEL, 0, -1);
                            qx::window::Type(u"Premium", edit);
                        },
                        [](HWND f) { ClickItem(f, 3312); },
                        [](HWND dialog) { qx::window::Click(GetDlgItem(dialog, IDOK)); },
                        [&allMedia](HWND f) {
                            // Taken with printing still one-sided. The media is then moved to
                            // entry 0, so the set has something to bring back when it is picked.
                            allMedia = SendMessageW(Item(f, 3329), CB_GETCOUNT, 0, 0);
                            ChooseItem(f, 3329, 0);
                            ShowPage(f, kFinishingPage);
                        },
                        [](HWND f) { ClickItem(f, 3487); },
                        [&allMedia](HWND f) {
                            // Makes sure that the list really is narrowed at the moment of
                            // picking; without that the test would pass without touching the case
                            // it is about. Entry 1 of the box is the set just saved.
                            EXPECT_LT(SendMessageW(Item(f, 3329), CB_GETCOUNT, 0, 0), allMedia);
                            qx::window::Choose(ItemInView(f, 3311), 1);
                        },
                        [&allMedia, kPremium](HWND f) {
                            EXPECT_FALSE(Checked(f, 3487)) << "the set prints one-sided";
                            const HWND media = Item(f, 3329);
                            // The one-sided set has to widen the list before its media is looked
                            // up. In the other order the media would not be found among the
                            // narrowed entries.
                            EXPECT_EQ(SendMessageW(media, CB_GETCOUNT, 0, 0), allMedia);
                            EXPECT_EQ(SendMessageW(media, CB_GETCURSEL, 0, 0), IndexOfText(media, kPremium));
                        },
                        PressOk}),
              IDOK);
    EXPECT_EQ(+out.pdmMediaType, +premium.pdmMediaType);
    // Keeps the line above honest: were the premium media the printer's default, a sheet that
    // ignored the set would pass too.
    EXPECT_NE(+out.pdmMediaType, +start.pdmMediaType);
    EXPECT_EQ(+out.pdmDuplex, 1);
}

// A record that holds two-sided printing with a media that two-sided printing does not offer
// (saved while the list still offered every media) keeps its media and prints one-sided; a
// media that takes both sides keeps two-sided printing and its binding.
TEST_P(SettingsSheetTest, ATwoSidedRecordKeepsItsMedia)
{
    constexpr std::u16string_view kPremium = u"Premium Inkjet Paper";
    const PRIVDEVMODE defaults = Defaults(GetParam().printer);
    PRIVDEVMODE premium{};
    ASSERT_EQ(Open(&defaults, premium,
                   {[kPremium](HWND f) {
                        const int index = IndexOfText(Item(f, 3329), kPremium);
                        ASSERT_GE(index, 0);
                        ChooseItem(f, 3329, index);
                    },
                    PressOk}),
              IDOK);
    // The case below needs a media that the choice really changed, so an unchanged value stops the
    // test here.
    ASSERT_NE(+premium.pdmMediaType, +defaults.pdmMediaType);
    // A record with its two-sided value overwritten, and the value expected back.
    struct Case {
        std::u16string_view media;
        PRIVDEVMODE start;
        WORD duplexIn;
        WORD duplexOut;
    };
    // Premium paper comes in with 3 and leaves with 1, as it cannot take both sides. Plain paper
    // comes in with 2 and keeps it, with the binding box 3488 checked. The loop copies each case
    // because the record in it is changed.
    for (Case c : {Case{kPremium, premium, 3, 1}, Case{u"Plain Paper", defaults, 2, 2}}) {
        SCOPED_TRACE(std::string(c.media.begin(), c.media.end()));
        qx::window::ResetForTest();
        // Written straight into the record: through the sheet, the narrowed media list would not
        // allow this combination.
        c.start.pdmDuplex = c.duplexIn;
        const bool twoSided = c.duplexOut != 1;
        PRIVDEVMODE out{};
        ASSERT_EQ(Open(&c.start, out,
                       {[&c](HWND f) {
                            const HWND media = Item(f, 3329);
                            // Checked on the opening sheet, before any click, so it shows what
                            // loading the record did.
                            EXPECT_EQ(SendMessageW(media, CB_GETCURSEL, 0, 0), IndexOfText(media, c.media));
                            ShowPage(f, kFinishingPage);
                        },
                        [twoSided](HWND f) {
                            EXPECT_EQ(Checked(f, 3487), twoSided);
                            EXPECT_EQ(Checked(f, 3488), twoSided) << "the binding goes with two-sided printing";
                        },
                        PressOk}),
                  IDOK);
        EXPECT_EQ(+out.pdmMediaType, +c.start.pdmMediaType) << "the media stays";
        EXPECT_EQ(+out.pdmDuplex, c.duplexOut);
    }
}

// "Print on both sides" and "Flip pages up" decide two-sided printing in each layout that
// shows them: the normal page, the fitted page and pages per sheet.
TEST(SettingsSheetDuplex, BothSidesBindOnTheLongOrShortEdge)
{
    qx::window::ResetForTest();
    InstallPrinter(kQx7Printer, kQx7Model);
    // Two-sided printing gives 3 as it stands and 2 with the pages flipped up; 1 is one-sided.
    struct Case {
        bool flip;
        WORD duplex;
    };
    // Three layouts with two settings each make six sheets, all started from defaults. The layout
    // is chosen before the click on 3487, so the box is used as that layout shows it.
    for (int layout : {0, 1, 2}) {
        for (const Case& c : {Case{false, 3}, Case{true, 2}}) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << (c.flip ? ", flipped" : ""));
            qx::window::ResetForTest();
            std::vector<Step> steps = {[](HWND f) { ShowPage(f, kFinishingPage); },
                                       [layout](HWND f) { ChooseItem(f, 3411, layout); },
                                       [](HWND f) { ClickItem(f, 3487); }};
            if (c.flip)
                steps.push_back([](HWND f) { ClickItem(f, 3488); });
            steps.push_back(PressOk);
            PRIVDEVMODE start = Defaults(kQx7Printer);
            PRIVDEVMODE out{};
            EXPECT_EQ(RunSheet(kQx7Printer, &start, out, steps), IDOK);
            EXPECT_EQ(+out.pdmDuplex, c.duplex);
        }
    }
}

// The booklet prints on both sides by itself: two-sided printing hides and collation is
// cleared; the watermark and the booklet's own fit stay offered.
TEST(SettingsSheetBooklet, PrintsBothSidesByItselfAndKeepsTheWatermark)
{
    qx::window::ResetForTest();
    InstallPrinter(kQx7Printer, kQx7Model);
    const PRIVDEVMODE start = Defaults(kQx7Printer);
    PRIVDEVMODE out{};
    ASSERT_EQ(RunSheet(kQx7Printer, &start, out,
                       {[](HWND f) { ShowPage(f, kBasicsPage); }, [](HWND f) { ClickItem(f, 3714); },
                        [](HWND f) {
                            // Shows that collation was on before the booklet was chosen; the last
                            // step would prove nothing otherwise.
                            EXPECT_TRUE(Checked(f, 3714));
                            ShowPage(f, kFinishingPage);
                        },
                        [](HWND f) { ChooseItem(f, 3411, 4); },
                        [](HWND f) {
                            EXPECT_TRUE(Shown(f, 3441));
                            EXPECT_TRUE(Enabled(f, 3441));
                            // Hidden, where the poster and the plain layout have other rules for
                            // it: the booklet leaves no choice about printing on both sides.
                            EXPECT_FALSE(Shown(f, 3487));
                            EXPECT_TRUE(Enabled(f, 3426));
                            ShowPage(f, kBasicsPage);
                        },
                        [](HWND f) { EXPECT_FALSE(Checked(f, 3714)); }, PressCancel}),
              IDCANCEL);
}

TEST_P(SettingsSheetTest, LaunchersExplainAndOpenOnlyOnALeftClick)
{
    const PRIVDEVMODE start = Defaults(GetParam().printer);
    PRIVDEVMODE out{};
    qx::ClearMessageBoxJournal();
    // Answers each box with the answer it carries, so the run does not wait for a user. The
    // journal is emptied first, since its length is counted below.
    qx::SetMessageBoxAnswerer([](const qx::MessageBoxRecord& box) { return box.answer; });
    std::u16string menuCaption;
    ASSERT_EQ(Open(&start, out,
                   {[](HWND f) { ShowPage(f, kFinishingPage); },
                    // A poster prints no watermark: the button tells why the choice is greyed.
                    [](HWND f) { ChooseItem(f, 3411, 3); },
                    [](HWND f) {
                        // The button 4603 has something to explain only while the watermark choice
                        // is greyed, which the poster brings about.
                        EXPECT_FALSE(Enabled(f, 3426));
                        ASSERT_TRUE(Shown(f, 4603));
                        qx::window::RightClick(Item(f, 4603));
                    },
                    [](HWND f) {
                        // Looked at in the step after the right click, when a box it opened would
                        // already be in the journal.
                        EXPECT_TRUE(qx::MessageBoxJournal().empty()) << "a right click opens nothing";
                        ClickItem(f, 4603);
                    },
                    [](HWND f) {
                        const auto boxes = qx::MessageBoxJournal();
                        // Exactly one box for the one left click. The check also has to stop the
                        // step when the journal is empty, as the lines below read its first entry.
                        ASSERT_EQ(boxes.size(), 1u);
                        EXPECT_EQ(boxes[0].caption, u"Information");
                        EXPECT_EQ(boxes[0].text, u"A watermark prints a text across the background of each page.");
                        EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONINFORMATION);
                        ShowPage(f, kBasicsPage);
                    },
                    [](HWND f) {
                        // MK_CONTROL and MK_SHIFT, which a mouse message carries in its wParam.
                        // The test gives them there and does not press the keys.
                        constexpr WPARAM kControlAndShift = 0x0008 | 0x0004;
                        // Posted, so that this step ends at once and the next one receives the
                        // window that the click opened.
                        PostMessageW(Item(f, 3338), WM_LBUTTONDOWN, kControlAndShift, 0);
                    },
                    [&menuCaption](HWND active) {
                        WCHAR caption[64] = {};
                        GetWindowTextW(active, caption, 64);
                        // Kept for the check after the run; the window itself is closed again in
                        // this step.
                        menuCaption = caption;
                        qx::window::Click(GetDlgItem(active, IDCANCEL));
                    },
                    PressCancel}),
              IDCANCEL);
    EXPECT_EQ(menuCaption, u"Service Settings") << "Ctrl+Shift+click opens the hidden menu";
    // The answerer is shared by the whole process, so it is taken out before other tests run.
    qx::SetMessageBoxAnswerer(nullptr);
}

TEST_P(SettingsSheetTest, WithoutPermissionTheRecordComesBackAsItCameIn)
{
    PRIVDEVMODE start = Defaults(GetParam().printer);
    // Four copies set the record apart from the printer's defaults. Otherwise a sheet that handed
    // back fresh defaults would look like one that returned its input.
    start.dm.dmCopies = 4;
    PRIVDEVMODE out{};
    const std::string tag = GetParam().tag;
    ASSERT_EQ(Open(&start, out,
                   {[](HWND f) {
                        EXPECT_FALSE(Enabled(f, 3329)) << "the controls are disabled when their page opens";
                        ShowPage(f, kBasicsPage);
                    },
                    [tag](HWND f) {
                        EXPECT_TRUE(qx::window::MatchesSnapshot(f, kSnapshots / (tag + "_read_only")));
                        // The same click turns the page to landscape in a sheet with permission.
                        // Here it must leave no trace in the record.
                        ClickItem(f, 3717);
                    },
                    PressOk},
                   DM_NOPERMISSION),
              IDOK);
    EXPECT_EQ(BytesOf(out), BytesOf(start));
}

TEST_P(SettingsSheetTest, ARecordOutOfRangeOpensOnItsDefaults)
{
    PRIVDEVMODE start = Defaults(GetParam().printer);
    // Three numbers outside what their fields accept. Each field is expected to return to a
    // default of its own, 1, 1 and 0, while the sheet still opens and closes with OK.
    start.pdmPrintQuality = 9;
    start.pdmDuplex = 7;
    start.pdmPageOrder = 40;
    start.pdmFlags |= 0x10;
    // Fills positions 0 to 254 with no terminator among them. Read as a string, such a text would
    // run on into whatever follows the field, so position 254 has to come back as zero.
    for (size_t i = 0; i < 255; ++i)
        SetTextChar(start, offsetof(PRIVDEVMODE, pdmWatermarkText), i, u'X');
    PRIVDEVMODE out{};
    ASSERT_EQ(Open(&start, out, {PressOk}), IDOK);
    EXPECT_EQ(+out.pdmPrintQuality, 1);
    EXPECT_EQ(+out.pdmDuplex, 1);
    EXPECT_EQ(+out.pdmPageOrder, 0);
    EXPECT_EQ(TextChar(out, offsetof(PRIVDEVMODE, pdmWatermarkText), 254), u'\0') << "the text ends inside its field";
}

TEST(SettingsSheetServices, ThePrinterNameTravelsAsOneArgument)
{
    // Blanks, quotes and a semicolon, the characters that would split or end an argument if the
    // command were put together as one line of text.
    const std::u16string name = u"Front \"desk\"; QX7";
    const std::vector<std::u16string> arguments = ServicesArguments(u"/drv/rundll32", u"/drv/printers", name);
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(arguments[0], u"/drv/rundll32");
    EXPECT_EQ(arguments[1], u"/drv/printers/QELTASVB,PrinterService");
    EXPECT_EQ(arguments[2], name);
    // Already without separators the parts are too long: 13 characters for the program, 37 for the
    // library with its entry point and 470 for the name make 520.
    EXPECT_TRUE(ServicesArguments(u"/drv/rundll32", u"/drv/printers", std::u16string(470, u'x')).empty())
        << "a command past 512 characters is refused, never cut";
}

// Runs each TEST_P once per model, with the tag as the last part of the test's name, so a tag may
// hold only letters, digits and underscores and must not repeat. The suites written with TEST
// stand outside and choose their printer themselves.
INSTANTIATE_TEST_SUITE_P(Models, SettingsSheetTest, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<Model>& info) { return std::string(info.param.tag); });

// The sheet in a right-to-left language, whose resource library marks its reading order.
TEST(RightToLeftSheet, PagesReadFromTheRight)
{
    qx::window::ResetForTest();
    InstallPrinter(u"Mirrored", kQx7Model);
    // The monitor reads the right-to-left library for the test's length.
    struct Swap {
        // Members are initialised before the constructor's body, so the library in use is saved
        // before it is replaced.
        HMODULE own = Monitor::hRes;
        HMODULE mirrored = LoadLibraryW(u"QELTARTL.DLL");
        Swap() { Monitor::hRes = mirrored; }
        ~Swap()
        {
            // Put back before the other library is freed, so the shared handle never names an
            // unloaded module. This also runs when the ASSERT below leaves the test early, with
            // nothing loaded to free.
            Monitor::hRes = own;
            if (mirrored)
                FreeLibrary(mirrored);
        }
    } swap;
    ASSERT_NE(swap.mirrored, nullptr) << "the right-to-left resource library beside the test program";
    {
        // A writable array, as the header's name field is given the address of it.
        WCHAR name[] = u"Mirrored";
        DOCUMENTPROPERTYHEADER header{sizeof header, 0, nullptr, name, nullptr, nullptr, 0, DM_PROMPT};
        SHEETSETTINGS image{};
        ASSERT_TRUE(BuildSheetImage(header, image));
        // Built directly and never run: the reading order is known once the constructor is done.
        // The braces around it destroy this sheet before the scripted one is opened.
        CSettingsSheet sheet(nullptr, nullptr, &image, nullptr, nullptr, 0, nullptr);
        EXPECT_TRUE(sheet.IsRightToLeft());
    }
    std::vector<Step> steps;
    for (Page page : {kPaperPage, kFinishingPage, kColourPage, kBasicsPage}) {
        steps.push_back([page](HWND f) { ShowPage(f, page); });
        steps.push_back([page](HWND f) {
            EXPECT_TRUE(qx::window::MatchesSnapshot(f, kSnapshots / ("qx7_rtl_page" + std::to_string(page))));
        });
    }
    steps.push_back(PressCancel);
    PRIVDEVMODE out{};
    // No record is handed in, so the sheet starts from what the printer gives it.
    EXPECT_EQ(RunSheet(u"Mirrored", nullptr, out, steps), IDCANCEL);
}

// The colour-intensity slider is the lowest level of the record on class (1,0) only; the
// colour page of other classes does not show it, as it would change nothing there.
TEST(ColourIntensity, TheSliderSetsTheLowestLevelOnClassOneAndShowsNowhereElse)
{
    struct Case {
        const char* name;
        const char16_t* printer; // its own: a printer's capabilities are kept once read
        DWORD classWord;
        WORD colourPage;
    };
    const Case classOne{"class (1,0)", u"Intensity one", 0x2, 4300};
    const Case classZero{"class (0,1)", u"Intensity zero", 0x10001, 3600};
    // Opens the colour page for one class and gives back the lowest four bits of pdmLevels. The
    // class word is replaced before the printer is installed, because its capabilities are read
    // once and then kept, and the replacement lasts until the lambda returns.
    const auto open = [](const Case& c, std::function<void(HWND)> onColourPage) {
        qx::window::ResetForTest();
        ClassWord replaced(c.classWord, 0, 0, {3300, 3401, c.colourPage, 3700});
        InstallPrinter(c.printer, kQx7Model);
        PRIVDEVMODE start = Defaults(c.printer);
        // Sets the lowest level to 1 and leaves the others: 0x5555 would become 0x5551. Starting
        // low leaves room for the slider to move up.
        start.pdmLevels = (start.pdmLevels & ~0xFu) | 1;
        PRIVDEVMODE out{};
        EXPECT_EQ(RunSheet(c.printer, &start, out,
                           {[](HWND f) { ShowPage(f, kColourPage); }, onColourPage, PressOk}),
                  IDOK);
        return static_cast<int>(out.pdmLevels & 0xF);
    };
    // Makes a step that presses the right arrow so many times. With zero presses it still demands
    // that the slider is there and gives it the focus.
    const auto press = [](int presses) {
        return [presses](HWND f) {
            const HWND slider = ItemInView(f, 4329);
            ASSERT_NE(slider, nullptr);
            SetFocus(slider);
            for (int i = 0; i < presses; ++i)
                qx::window::PressKey(VK_RIGHT, false, slider);
        };
    };
    // The level after a sheet in which the slider did not move is the base, so the test expects a
    // difference of 2 and no fixed value.
    const int unmoved = open(classOne, press(0));
    EXPECT_EQ(open(classOne, press(2)), unmoved + 2);
    open(classZero, [](HWND f) { EXPECT_EQ(ItemInView(f, 4329), nullptr); });
}

// The colour page of the classes that show the sample photograph in place of the setting
// pictures: the photograph follows the colour mode chosen on the page.
TEST(PhotographPages, ThePhotographFollowsTheColourMode)
{
    // Item 0 stands for no click at all: the page is judged as it opened, in colour.
    struct Click {
        int item;
        const char* mode;
    };
    struct Case {
        const char* tag;
        const char16_t* printer; // its own: a printer's capabilities are kept once read
        DWORD classWord;
        WORD colourPage;
        std::vector<Click> clicks;
    };
    // The two colour pages use different ids for grey, 4311 and 3616, and the second case has no
    // sepia. The order matters, as each click starts from the mode left by the one before.
    const Case cases[] = {
        {"class_one", u"Photo one", 0x2, 4300, {{0, "colour"}, {4311, "grey"}, {4314, "sixteen"}, {4313, "sepia"}}},
        {"class_zero_two", u"Photo two", 0x20001, 3607, {{0, "colour"}, {3616, "grey"}, {4314, "sixteen"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        qx::window::ResetForTest();
        ClassWord replaced(c.classWord, 0, 0, {3300, 3401, c.colourPage, 3700});
        InstallPrinter(c.printer, kQx7Model);
        std::vector<Step> steps = {[](HWND f) { ShowPage(f, kColourPage); }};
        for (const Click& click : c.clicks) {
            if (click.item != 0)
                steps.push_back([item = click.item](HWND f) { ClickItem(f, item); });
            // Both references point into `cases`, which outlives the run, so the loop variables
            // may be captured this way.
            steps.push_back([&c, &click](HWND f) {
                SCOPED_TRACE(click.mode);
                const HWND photograph = ItemInView(f, 4076);
                // Item 4076 is the document picture on other colour pages; on these the same id
                // holds the photograph. The step stops here if it is absent, as the lines below
                // need the window.
                ASSERT_NE(photograph, nullptr);
                EXPECT_FALSE(IsWindowEnabled(photograph)) << "the photograph takes no clicks";
                // The name joins class and mode, as in qx7_photo_class_one_sepia.
                EXPECT_TRUE(qx::window::MatchesSnapshot(
                    f, kSnapshots / (std::string("qx7_photo_") + c.tag + "_" + click.mode)));
            });
        }
        steps.push_back(PressCancel);
        PRIVDEVMODE out{};
        EXPECT_EQ(RunSheet(c.printer, nullptr, out, steps), IDCANCEL);
    }
}

} // namespace
} // namespace qx::driverui::test
