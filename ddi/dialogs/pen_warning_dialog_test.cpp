// The black-pen warning on a real job of an installed printer, answered by a script.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/c32/percis.h"
#include "ddi/ddi_job.h"
#include "ddi/job_dialogs.h"
#include "ddi/dialogs/dialog_bitmaps.h"
#include "ddi/dialogs/dialog_test_support.h"
#include "ddi/dialogs/pen_warning_dialog.h"
#include "ddi/winnt/spooler_entry.h"
#include "engine/engine_test_support.h"
#include "inc/km_packets.h"
#include "inc/page_data.h"
#include "inc/vp_registry.h"
#include "kmd/default_record.h"
#include "platform/spool/winspool.h"
#include "platform/win/last_error.h"
#include "platform/win/message_box.h"
#include "platform/window/headless.h"

namespace ddi {
namespace {

using namespace ddi::test;

constexpr char16_t kPrinter[] = u"QX7 pen warning";
const std::filesystem::path kSnapshots = QX_SNAPSHOT_DIR;

// These ids match controls in the warning's template, and the scripts use them to find the buttons
// to click.
constexpr int kBlackPenOn = 4142;
constexpr int kBlackPenOff = 4143;
constexpr int kKeepWarning = 4127;

// The printer is installed once for the suite, while SetUp opens a new job before each test, so
// job fields changed by one test do not reach the next. Stored words belong to no job, which is
// why the tests set the ones they depend on themselves.
class PenWarningJob : public DialogJob {
protected:
    static void SetUpTestSuite() { qx::engine::test::InstallPrinter(kPrinter, u"KV QX7 Series Printer"); }
    void SetUp() override { OpenJob(kPrinter, kmdtest::LetterRecord(), u"pen warning"); }
};

// The pen chosen, the page's colour flags and what is stored, by the stored state and the answer.
TEST_F(PenWarningJob, PenChoiceAndStoredSwitches)
{
    // An empty optional means that the word is not stored at all, which the cases keep apart from
    // a stored 0.
    constexpr std::optional<WORD> kAbsent;
    struct Case {
        const char* name;
        std::optional<WORD> blackPen, penCache;
        WORD colourFlags;
        std::vector<int> clicks;
        int result;
        WORD optionBlackPen;
        WORD colourAfter;
        // Pen Cache receives the pen as it was when the dialog opened, not the final choice. In
        // "switched on from off" the pen starts at 0 and ends at 1, yet an absent Pen Cache
        // becomes 0; in the first case the pen starts on, so it becomes 1.
        std::optional<WORD> blackPenAfter, penCacheAfter;
    } const cases[] = {
        {"absent starts on and is stored", kAbsent, kAbsent, 1, {IDOK}, 1, kOptionBlackPen, 2, 1, 1},
        {"kept on", 1, 0, 0, {IDOK}, 1, kOptionBlackPen, 2, 1, 0},
        {"off with grey asked, cache 0", 1, 0, 1, {kBlackPenOff, IDOK}, 1, 0, 0, 0, 0},
        {"off at start with grey asked, cache 0", 0, 0, 1, {IDOK}, 1, 0, 2, 0, 0},
        {"off at start with grey asked, cache 1", 0, 1, 1, {IDOK}, 1, 0, 0, 0, 1},
        {"off at start, cache absent takes the pen at start", 0, kAbsent, 2, {IDOK}, 1, 0, 2, 0, 0},
        {"switched on from off", 0, kAbsent, 0, {kBlackPenOn, IDOK}, 1, kOptionBlackPen, 2, 1, 0},
        {"cancel stores nothing", 1, kAbsent, 1, {kBlackPenOff, IDCANCEL}, 0, kOptionBlackPen, 1, 1, kAbsent},
    };
    // The cases share one job, so the three stored words and the colour flags are written anew in
    // each round.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(u"Black Pen", c.blackPen);
        Store(u"Pen Cache", c.penCache);
        Store(u"ShowWarning", 1);
        SetColourFlags(c.colourFlags);
        std::vector<Step> steps;
        for (const int control : c.clicks)
            steps.push_back(ClickOn(control));
        // The script has to be in place before the dialog opens, because the call below returns
        // only once a step has answered it.
        RunScript(steps);
        EXPECT_EQ(ShowPenWarningDialog(&Dc()), c.result);
        // The options word is masked because only the black-pen bit is under test.
        EXPECT_EQ(OptionFlags(Dc()) & kOptionBlackPen, c.optionBlackPen);
        EXPECT_EQ(ColourFlags(), c.colourAfter);
        EXPECT_EQ(Stored(u"Black Pen"), c.blackPenAfter);
        EXPECT_EQ(Stored(u"Pen Cache"), c.penCacheAfter);
        // No case here touches the check box, so the switch keeps its 1 and no message box may
        // appear.
        EXPECT_EQ(Stored(u"ShowWarning"), std::optional<WORD>(1));
        EXPECT_TRUE(qx::MessageBoxJournal().empty());
    }
}

// Clearing the check box tells the user where to switch the warning on again; only OK
// stores the switch, and the job's own options word keeps its bit.
TEST_F(PenWarningJob, StoppingTheWarning)
{
    for (const int answer : {IDOK, IDCANCEL}) {
        Store(u"ShowWarning", 1);
        Store(u"Black Pen", 1);
        // Without clearing the journal, the second round would also count the box from the first
        // and the size check of 1 would fail.
        qx::ClearMessageBoxJournal();
        Dc().dwOptions |= kDCOptionShowWarning;
        RunScript({ClickOn(kKeepWarning), ClickOn(answer)});
        // The notice appears when the box is cleared, before the answer, so both rounds expect
        // exactly one box while only the OK round expects a stored 0.
        EXPECT_EQ(ShowPenWarningDialog(&Dc()), answer == IDOK ? 1 : 0);
        EXPECT_EQ(Stored(u"ShowWarning"), std::optional<WORD>(answer == IDOK ? 0 : 1));
        EXPECT_NE(Dc().dwOptions & kDCOptionShowWarning, 0u);
        const auto boxes = qx::MessageBoxJournal();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, u"Printing");
        EXPECT_EQ(boxes[0].text, u"The black-pen warning will no longer be shown before printing. You can turn it "
                                 u"on again in the printer's Device Settings.");
        EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONINFORMATION);
    }
}

TEST_F(PenWarningJob, HelpTopicsOfTheControls)
{
    Store(u"Black Pen", 1);
    struct Case {
        int control;
        DWORD topic;
    } const cases[] = {{IDOK, 1219}, {IDCANCEL, 1212}, {3130, 672}, {kKeepWarning, 1220}, {kBlackPenOn, 1217},
                       {kBlackPenOff, 1218}, {4128, 0}};
    // All help checks are gathered into one script, so a single opening of the dialog covers every
    // control in the table.
    std::vector<Step> steps;
    for (const Case& c : cases)
        AddHelpSteps(steps, c.control, c.topic);
    // The help button opens the printer's help at its link.
    steps.push_back([](HWND dialog) {
        qx::window::ClearHelpJournal();
        qx::window::Click(GetDlgItem(dialog, 3130));
    });
    // The journal is read in a step of its own, after the step that clicked. Pressing the button
    // opens link 31, which differs from topic 672, the help about the button itself.
    steps.push_back([](HWND) {
        const auto calls = qx::window::HelpJournal();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].command, HELP_CONTEXT);
        EXPECT_EQ(calls[0].data, 31u);
    });
    // The script must end with an answer, or the dialog would stay open and the call below would
    // not return.
    steps.push_back(ClickOn(IDOK));
    RunScript(steps);
    EXPECT_EQ(ShowPenWarningDialog(&Dc()), 1);
}

TEST_F(PenWarningJob, Pictures)
{
    Store(u"Black Pen", 1);
    // The first step compares the untouched dialog before it clicks, so the first snapshot shows
    // the black pen on and the box checked. The second sees the result of both clicks and then
    // cancels, hence the expected 0.
    RunScript({[](HWND dialog) {
                   EXPECT_TRUE(qx::window::MatchesSnapshot(dialog, kSnapshots / "pen_warning"));
                   qx::window::Click(GetDlgItem(dialog, kBlackPenOff));
                   qx::window::Click(GetDlgItem(dialog, kKeepWarning));
               },
               [](HWND dialog) {
                   EXPECT_TRUE(qx::window::MatchesSnapshot(dialog, kSnapshots / "pen_warning_pen_off"));
                   qx::window::Click(GetDlgItem(dialog, IDCANCEL));
               }});
    EXPECT_EQ(ShowPenWarningDialog(&Dc()), 0);
}

// The job's first band asks for the warning when its options word asks for it alone, and only
// when someone can answer; a cancelled warning cancels the job.
TEST_F(PenWarningJob, FirstBandAsksOnlyWhenSomeoneCanAnswer)
{
    // None means that no script is installed, which stands for a job with nobody to answer.
    enum class User { None, Confirms, Cancels };
    struct Case {
        const char* name;
        DWORD options;
        User user;
        bool shown, printed;
    } const cases[] = {
        {"no user: the job prints unasked", kDCOptionShowWarning, User::None, false, true},
        {"confirmed", kDCOptionShowWarning, User::Confirms, true, true},
        {"cancelled", kDCOptionShowWarning, User::Cancels, true, false},
        {"the print-time options take its place", kDCOptionShowWarning | kDCOptionPrintDialog, User::Confirms, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new job is opened for each case, since the previous one has already been through its
        // first band and carries option bits of its own.
        SetUp();
        // With the word removed first, a 1 found afterwards can only come from a confirmed
        // warning.
        Store(u"Black Pen", std::nullopt);
        bool shown = false;
        if (c.user != User::None)
            RunScript({[&](HWND dialog) {
                // Control 4149 identifies the warning. In the last case the script answers another
                // dialog, which lacks that control, so shown stays false although OK is clicked.
                shown = GetDlgItem(dialog, 4149) != nullptr;
                qx::window::Click(GetDlgItem(dialog, c.user == User::Confirms ? IDOK : IDCANCEL));
            }});
        Dc().dwOptions |= c.options;
        // The last error is cleared so that the ERROR_CANCELLED checked below cannot be left over
        // from an earlier case.
        SetLastError(0);
        EXPECT_EQ(FirstBand(), c.printed ? TRUE : FALSE) << Dc().lLastError;
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Stored(u"Black Pen"), c.shown && c.printed ? std::optional<WORD>(1) : std::nullopt)
            << "nothing is stored unless the warning is confirmed";
        EXPECT_EQ(TakeCancelWord(), c.printed ? 0 : 1);
        if (!c.printed) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
        }
    }
}

} // namespace
} // namespace ddi
