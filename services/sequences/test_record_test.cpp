// The branches of the sequences that the shipped service records do not reach, run on the
// service records, dialogs and jobs of the test resources.
#include <gtest/gtest.h>

#include "platform/window/headless.h"
#include "services/sequences/service_exports.h"
#include "services/testing/service_test_support.h"

namespace {

using namespace qx::services::test;
using Log = std::vector<std::string>;

// Switches the services to the test resources for one test and resets the headless windows on both
// sides of it. The switch outlives the fixture object, so teardown must turn it back:
// UnreadablePrinter below expects the module's own dialogs.
class TestRecordTest : public testing::Test {
protected:
    void SetUp() override
    {
        qx::window::ResetForTest();
        UseTestResources(true);
    }
    void TearDown() override
    {
        UseTestResources(false);
        qx::window::ResetForTest();
    }

    // Presses the dialog's listed button once; anything else is left to close.
    Log Answer(const std::filesystem::path& jobs, std::map<int, int> presses, std::function<int()> service,
               int expected)
    {
        DialogScript script(jobs, [&](int dialog, HWND window, int round) {
            // The round check keeps a dialog that stays open from being pressed again. The
            // contains check comes first because operator[] would add a 0 entry for an unlisted
            // dialog.
            if (round > 0 || !presses.contains(dialog))
                return false;
            Press(window, presses[dialog]);
            return true;
        });
        // The script must be alive while the service runs; the log is read afterwards so that jobs
        // sent after the last dialog are in it.
        EXPECT_EQ(service(), expected);
        return script.Log();
    }
};

TEST_F(TestRecordTest, EachKindRunsItsOwnSequence)
{
    struct Case {
        const char* what;
        const char* printer;
        std::map<int, int> presses;
        std::function<int(const char*)> service;
        int result;
        Log log;
    };
    const auto align = [](const char* p) { return AlignPenService(p, "", 0, nullptr); };
    const auto clean = [](const char* p) { return CleanPenService(p, "", 0, nullptr); };
    const auto testPage = [](const char* p) { return PrintSelfTest(p, nullptr, 0, nullptr); };
    // In the first row button 1409 leads to job 134, which is noted when dialog 190 first appears,
    // hence the order. Rows with no presses and an empty log expect neither dialog nor job. A "job
    // ?" equals no stored job; the next test checks such bytes.
    const Case cases[] = {
        {"alignment kind 2", kKindsA, {{1659, 1409}, {190, 1}}, align, 1, {"dialog 1659", "job 134", "dialog 190"}},
        {"alignment kind 2, cancelled", kKindsA, {{1659, 2}}, align, 1, {"dialog 1659"}},
        {"alignment kind 7", kKindsB, {}, align, 0, {}},
        {"cleaning kind 6", kKindsA, {{1660, 1400}, {1661, 1401}, {1662, 1402}, {1663, 2}}, clean, 1,
         {"dialog 1660", "job 129", "job 144", "dialog 1661", "job 130", "job 144", "dialog 1662", "job 131",
          "job 144", "dialog 1663"}},
        {"cleaning kind 6, stopped", kKindsA, {{1660, 1400}, {1661, 2}}, clean, 1,
         {"dialog 1660", "job 129", "job 144", "dialog 1661"}},
        {"cleaning kind 7", kKindsB, {{1660, 1400}, {1663, 2}}, clean, 0, {"dialog 1660", "job ?", "dialog 1663"}},
        {"cleaning kind 7, exit", kKindsB, {{1660, 2}}, clean, 0, {"dialog 1660"}},
        {"test page kind 9", kKindsA, {{1665, 1}}, testPage, 1, {"dialog 1665", "job 139"}},
        {"test page kind 9, cancelled", kKindsA, {{1665, 2}}, testPage, 0, {"dialog 1665"}},
        {"test page kind 10", kKindsB, {{1665, 1}}, testPage, 1, {"dialog 1665", "job ?"}},
        {"test page kind 11", kKindsC, {}, testPage, 0, {}},
    };
    for (const Case& c : cases) {
        // Adding the printer again empties its job directory, so rows that share a printer don't
        // see each other's jobs.
        const auto jobs = AddPrinter(c.printer, c.printer);
        EXPECT_EQ(Answer(jobs, c.presses, [&] { return c.service(c.printer); }, c.result), c.log) << c.what;
    }
}

TEST_F(TestRecordTest, InMemoryJobsAreBuiltWhole)
{
    const auto jobs = AddPrinter(kKindsB, kKindsB);
    Answer(jobs, {{1660, 1400}, {1663, 2}}, [] { return CleanPenService(kKindsB, "", 0, nullptr); }, 0);
    // No AddPrinter comes between the two services, so the directory keeps both jobs: cleaning
    // first, test page second.
    Answer(jobs, {{1665, 1}}, [] { return PrintSelfTest(kKindsB, nullptr, 0, nullptr); }, 1);
    const std::vector<Bytes> sent = JobsIn(jobs);
    ASSERT_EQ(sent.size(), 2u);
    Bytes clean(600, 0);
    const Bytes job130 = StoredJob(130);
    clean.insert(clean.end(), job130.begin(), job130.end());
    EXPECT_EQ(sent[0], clean) << "600 zero bytes and job 130, one job";
    // 600 zeros, the 10 request bytes and 2 closing zeros make 612. In the request, 5W announces
    // the five data bytes 04 9C 00 00 00.
    Bytes status(612, 0);
    const uint8_t request[] = {0x1B, '&', 'i', '5', 'W', 0x04, 0x9C, 0, 0, 0};
    std::copy(std::begin(request), std::end(request), status.begin() + 600);
    EXPECT_EQ(sent[1], status);
}

TEST(UnreadablePrinter, TheSequenceRunsOnTheFirstModelButTheServiceGivesZero)
{
    qx::window::ResetForTest();
    // No printer is added here, and the empty path makes the script skip the search for jobs.
    DialogScript script({}, [](int, HWND window, int) {
        Press(window, 2);
        return true;
    });
    EXPECT_EQ(AlignPenService("KV Not Installed", "", 0, nullptr), 0);
    EXPECT_EQ(script.Log(), Log{"dialog 171"}) << "the first supported printer's alignment";
}

} // namespace
