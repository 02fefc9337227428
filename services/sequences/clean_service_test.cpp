// Cleaning and colour calibration, answered by script.
#include <gtest/gtest.h>

#include "platform/spool/spool_admin.h"
#include "platform/window/headless.h"
#include "services/dialogs/service_dialogs.h"
#include "services/sequences/service_exports.h"
#include "services/testing/service_test_support.h"

namespace {

using namespace qx::services::test;
using Log = std::vector<std::string>;

// Each test starts with a fresh window state and one printer, kQx7, whose jobs are looked for in
// the directory AddPrinter returns.
class SequenceTest : public testing::Test {
protected:
    void SetUp() override
    {
        qx::window::ResetForTest();
        jobs = AddPrinter(kQx7, kQx7);
    }
    void TearDown() override
    {
        // Clears the write failure that a test may have set, so that it cannot reach the next
        // test.
        qx::spool::SetWriteBehaviourForTests({});
        qx::window::ResetForTest();
    }

    // Presses, per dialog, the listed buttons one a round; a dialog with nothing (left) to
    // press is left to close as with nobody there.
    Log Answer(std::map<int, std::vector<int>> presses, std::function<int()> service, int expected)
    {
        // The round counts from 0 for each dialog and picks one button from its list. A dialog
        // missing from the map gets an empty list from operator[], so it returns false at round 0
        // and nothing is pressed.
        DialogScript script(jobs, [&](int dialog, HWND window, int round) {
            const auto& list = presses[dialog];
            if (static_cast<size_t>(round) >= list.size())
                return false;
            Press(window, list[static_cast<size_t>(round)]);
            return true;
        });
        // The script must exist before the service runs, because the service returns only after
        // its dialogs have closed.
        EXPECT_EQ(service(), expected);
        return script.Log();
    }

    std::filesystem::path jobs;
};

int Clean() { return CleanPenService(kQx7, "", 0, nullptr); }
int Calibrate() { return CalibrateColor(kQx7, "", 0, nullptr); }

TEST_F(SequenceTest, CleaningGoesAsFarAsTheUserAsks)
{
    struct Case {
        std::map<int, std::vector<int>> presses;
        Log log;
    };
    // Buttons 1400, 1401 and 1402 accept levels one to three, and 2 declines. Each case goes one
    // level further than the one before; the last accepts all three and so reaches the closing
    // dialog 167.
    const Case cases[] = {
        {{{164, {2}}}, {"dialog 164"}},
        {{{164, {1400}}, {165, {2}}}, {"dialog 164", "job 129", "dialog 165"}},
        {{{164, {1400}}, {165, {1401}}, {166, {2}}}, {"dialog 164", "job 129", "dialog 165", "job 130", "dialog 166"}},
        {{{164, {1400}}, {165, {1401}}, {166, {1402}}, {167, {2}}},
         {"dialog 164", "job 129", "dialog 165", "job 130", "dialog 166", "job 131", "dialog 167"}},
    };
    for (const Case& c : cases) {
        // Empties the job directory so that a case does not start with the files of the previous
        // one.
        std::filesystem::remove_all(jobs);
        std::filesystem::create_directories(jobs);
        EXPECT_EQ(Answer(c.presses, Clean, 1), c.log);
    }
}

TEST_F(SequenceTest, AFailedCleaningJobShowsNothingAndTheCleaningGoesOn)
{
    // The first write fails, which is the one for job 129. The log therefore lacks that job, while
    // dialog 165 still follows.
    qx::spool::SetWriteBehaviourForTests({.failCall = 1});
    EXPECT_EQ(Answer({{164, {1400}}, {165, {2}}}, Clean, 1), (Log{"dialog 164", "dialog 165"}));
    EXPECT_TRUE(JobsIn(jobs).empty());
}

TEST_F(SequenceTest, CalibrationPrintsThePatchesOnlyWhenAsked)
{
    struct Case {
        std::map<int, std::vector<int>> presses;
        Log log;
    };
    // Buttons 889 and 2 both end at the first dialog with nothing printed. Button 888 sends job
    // 132 and opens dialog 183, where 1503 is pressed in round 0 and 890 in round 1. All four
    // cases return 1.
    const Case cases[] = {
        {{{184, {889}}}, {"dialog 184"}},
        {{{184, {2}}}, {"dialog 184"}},
        {{{184, {888}}, {183, {1503, 890}}}, {"dialog 184", "job 132", "dialog 183"}},
        {{{184, {888}}, {183, {2}}}, {"dialog 184", "job 132", "dialog 183"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(jobs);
        std::filesystem::create_directories(jobs);
        EXPECT_EQ(Answer(c.presses, Calibrate, 1), c.log);
    }
}

TEST_F(SequenceTest, DoneWithoutAChoiceKeepsTheColourDialogOpen)
{
    // Button 890 is pressed in round 0 with nothing chosen. Getting a round 1 with a live window
    // proves that the dialog stayed open; after 1506 is chosen, the same button must close it, so
    // a round 2 is a failure.
    DialogScript script(jobs, [](int dialog, HWND window, int round) {
        if (dialog == 184) {
            Press(window, 888);
        } else if (round == 0) {
            Press(window, 890);
        } else if (round == 1) {
            EXPECT_TRUE(IsWindow(window));
            Press(window, 1506); // G
            Press(window, 890);
        } else {
            ADD_FAILURE() << "Done after a choice ends the dialog";
            return false;
        }
        return true;
    });
    EXPECT_EQ(Calibrate(), 1);
    // The dialog object stays in its slot after the window is gone, which is what lets the choice
    // be read once the service has returned.
    const auto* pairs = static_cast<const qx::services::CColorPairDlg*>(
        qx::services::DialogObject(qx::services::DialogSlot::ColorPair));
    EXPECT_TRUE(pairs->Chosen());
    EXPECT_EQ(std::vector<LONG>(pairs->Values(), pairs->Values() + 4), (std::vector<LONG>{35000, 8000, 10500, 5500}))
        << "G gives D's values";
}

} // namespace
