// Aligning the printheads, answered by script: dialogs, jobs and the PML request in order.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "platform/window/headless.h"
#include "services/sequences/service_exports.h"
#include "services/testing/service_test_support.h"

namespace {

using namespace qx::services::test;

// Button index 0-4 per set A-E; none: the set is left unchosen.
using Choices = std::array<std::optional<int>, 5>;
// A set has five buttons with consecutive ids, but set E starts at 1432, not 1430, so the starts
// are listed. Index 4 of set E is button 1436.
constexpr int kSetFirstButton[] = {1410, 1415, 1420, 1425, 1432};

// An empty entry presses nothing, so a choice made earlier in that set stays.
void Choose(HWND dialog, const Choices& choices)
{
    for (size_t set = 0; set < 5; ++set)
        if (choices[set])
            Press(dialog, kSetFirstButton[set] + *choices[set]);
}

// The value stays 0 when a request carries neither one nor two value bytes.
struct PmlFrame {
    std::vector<uint8_t> id;
    int dataType = 0;
    long value = 0;
};

// The framed requests at the start of the job, and whether only zeros follow them.
std::vector<PmlFrame> ReadPml(const Bytes& job, bool& zerosAfter)
{
    std::vector<PmlFrame> frames;
    size_t at = 0;
    // A request starts with the escape byte, so the first other byte ends the list, normally the
    // zero fill.
    while (at < job.size() && job[at] == 0x1B) {
        const std::string text(job.begin() + static_cast<long>(at), job.begin() + static_cast<long>(at + 10));
        EXPECT_EQ(text.substr(0, 3), "\033&b");
        size_t digits = at + 3;
        // The decimal length stands between the "\033&b" and the "W", with no fixed number of
        // digits, so the loop leaves digits at the "W".
        size_t length = 0;
        while (job[digits] >= '0' && job[digits] <= '9')
            length = length * 10 + (job[digits++] - '0');
        EXPECT_EQ(std::string(job.begin() + static_cast<long>(digits), job.begin() + static_cast<long>(digits + 5)),
                  "WPML ");
        // Within the request, byte 2 is the length n of the id and the id starts at byte 3. The
        // data type follows at 3 + n, the length of the value at 4 + n and the value itself at 5 +
        // n.
        const uint8_t* request = job.data() + digits + 5;
        const size_t n = request[2];
        // An id of 7 bytes with a value of one byte makes 4 + 3 + 7 + 2 + 1 = 17.
        EXPECT_EQ(length, 4 + 3 + n + 2 + request[4 + n]) << "the frame counts \"PML \" and the request";
        PmlFrame frame{{request + 3, request + 3 + n}, request[3 + n], 0};
        // One byte is read as unsigned. Two bytes come high byte first and pass through int16_t,
        // so that 0xFFF8 reads as -8.
        const uint8_t valueLength = request[4 + n];
        if (valueLength == 1)
            frame.value = request[5 + n];
        else if (valueLength == 2)
            frame.value = static_cast<int16_t>(request[5 + n] << 8 | request[6 + n]);
        frames.push_back(frame);
        // Steps over "WPML ", the five request bytes around the id, the id and the value, to where
        // the next escape byte would be.
        at = digits + 5 + 5 + n + valueLength;
    }
    zerosAfter = std::all_of(job.begin() + static_cast<long>(at), job.end(), [](uint8_t b) { return b == 0; });
    return frames;
}

class AlignmentTest : public testing::Test {
protected:
    // Window state is cleared before and after a test, so that a dialog left by one cannot be met
    // by the next.
    void SetUp() override { qx::window::ResetForTest(); }
    void TearDown() override { qx::window::ResetForTest(); }

    // Runs the alignment, answering 171 with Align, 181 by `sets` and 182 with OK.
    std::vector<std::string> Run(const char* printer, std::function<bool(HWND, int)> sets, int* result = nullptr)
    {
        jobs = AddPrinter(printer, printer);
        // The script must be in place before the service is called, because the service returns
        // only when its dialogs have been answered.
        DialogScript script(jobs, [&](int dialog, HWND window, int round) {
            switch (dialog) {
            case 171: Press(window, 1409); return true;
            case 181: return sets(window, round);
            case 182: Press(window, 1); return true;
            default: return false;
            }
        });
        const int answer = AlignPenService(printer, "", 0, nullptr);
        if (result)
            *result = answer;
        return script.Log();
    }

    std::filesystem::path jobs;
};

TEST_F(AlignmentTest, BothModelsPrintThePageAskAndSendTheValues)
{
    for (const char* printer : {kQx7, kQx5}) {
        int result = 0;
        const auto log = Run(printer, [](HWND window, int) {
            // Index 2 is the middle pattern, which stands for the value 0; the request is sent all
            // the same.
            Choose(window, {2, 2, 2, 2, 2});
            Press(window, 3507);
            return true;
        }, &result);
        EXPECT_EQ(log, (std::vector<std::string>{"dialog 171", "job 140", "dialog 181", "pml", "job 141",
                                                 "dialog 182"}))
            << printer;
        EXPECT_EQ(result, 1);
    }
}

TEST_F(AlignmentTest, ThePmlJobCarriesTheChosenValues)
{
    struct Case {
        Choices choices;
        std::array<long, 7> values; // A, C, mean AC, B, D, mean BD, E
    };
    // A value is the index less 2, taken once for A and C and four times for B, D and E. In the
    // third case A is 4 - 2 = 2 and C is 3 - 2 = 1, with the mean 3 / 2 cut to 1; B is (0 - 2) * 4
    // = -8 and D is (4 - 2) * 4 = 8, with the mean 0.
    const Case cases[] = {
        {{2, 2, 2, 2, 2}, {0, 0, 0, 0, 0, 0, 0}},
        {{1, 2, 0, 2, 2}, {-1, -2, -1, 0, 0, 0, 0}},  // (-1 + -2) / 2 truncates to -1
        {{4, 0, 3, 4, 1}, {2, 1, 1, -8, 8, 0, -4}},
        {{0, 4, 4, 3, 0}, {-2, 2, 0, 8, 4, 6, -8}},
        {{3, 1, 2, 0, 4}, {1, 0, 0, -4, -8, -6, 8}},
    };
    // The position of an id counts too: the first seven belong to the values of a case, in the
    // order given there.
    const std::vector<std::vector<uint8_t>> ids = {
        {1, 4, 1, 5, 3, 2, 5}, {1, 4, 1, 5, 3, 3, 5}, {1, 4, 1, 5, 3, 4, 5}, {1, 4, 1, 5, 3, 2, 6},
        {1, 4, 1, 5, 3, 3, 6}, {1, 4, 1, 5, 3, 4, 6}, {1, 4, 1, 5, 3, 1, 7}, {1, 4, 1, 5, 3, 2, 7},
        {1, 4, 1, 5, 3, 3, 7}, {1, 4, 1, 5, 3, 4, 7}, {1, 4, 1, 5, 1, 8}};
    for (const Case& c : cases) {
        Run(kQx7, [&](HWND window, int) {
            Choose(window, c.choices);
            Press(window, 3507);
            return true;
        });
        // The jobs are the alignment page, the request and the check page, so the request is
        // sent[1]. The count holds only if no jobs remain from the case before.
        const std::vector<Bytes> sent = JobsIn(jobs);
        ASSERT_EQ(sent.size(), 3u);
        ASSERT_EQ(sent[1].size(), 2048u);
        bool zeros = false;
        const std::vector<PmlFrame> frames = ReadPml(sent[1], zeros);
        ASSERT_EQ(frames.size(), 11u);
        EXPECT_TRUE(zeros) << "the buffer is sent whole, zeros after the requests";
        for (size_t i = 0; i < 11; ++i) {
            EXPECT_EQ(frames[i].id, ids[i]) << i;
            EXPECT_EQ(frames[i].dataType, i < 10 ? 8 : 0x20) << i;
            // Requests 0 to 6 carry the case's values, 7 to 9 carry 0, and the last, with its own
            // data type, carries 15.
            EXPECT_EQ(frames[i].value, i < 7 ? c.values[i] : i < 10 ? 0 : 15) << i;
        }
    }
}

// When the sets dialog ends without Continue, neither the values nor the check page may be sent,
// so the log has to stop at dialog 181.
TEST_F(AlignmentTest, NoContinueNoMore)
{
    struct Case {
        const char* what;
        std::function<bool(HWND, int)> sets;
    };
    const Case cases[] = {
        {"cancel", [](HWND window, int) { Press(window, 2); return true; }},
        {"continue with set D unchosen, then cancel",
         [](HWND window, int round) {
             if (round == 0) {
                 Choose(window, {1, 1, 1, std::nullopt, 1});
                 Press(window, 3507);
             } else {
                 // Continue with a set unchosen must leave the dialog up, which is why the script
                 // is asked a second time and has to cancel.
                 EXPECT_TRUE(IsWindow(window)) << "continue did nothing";
                 Press(window, 2);
             }
             return true;
         }},
        {"close once all five are chosen",
         [](HWND window, int) {
             // Complete choices are not enough: closing the dialog is not Continue, and the values
             // are dropped.
             Choose(window, {1, 1, 1, 1, 1});
             qx::window::Close(window);
             return true;
         }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(kQx5, c.sets), (std::vector<std::string>{"dialog 171", "job 140", "dialog 181"})) << c.what;
}

// The close box does nothing while a set is unchosen: the dialog stays up, and once the set is
// chosen Continue goes on to the request and the check page.
TEST_F(AlignmentTest, TheCloseBoxWaitsForAllFiveSets)
{
    for (const char* printer : {kQx7, kQx5}) {
        const auto log = Run(printer, [](HWND window, int round) {
            if (round == 0) {
                Choose(window, {1, 1, 1, 1, std::nullopt});
                qx::window::Close(window);
            } else {
                EXPECT_TRUE(IsWindowVisible(window)) << "the close box did nothing";
                // Only set E is chosen in this round, so Continue works only if the four choices
                // of the first round were kept.
                Choose(window, {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1});
                Press(window, 3507);
            }
            return true;
        });
        EXPECT_EQ(log, (std::vector<std::string>{"dialog 171", "job 140", "dialog 181", "pml", "job 141",
                                                 "dialog 182"}))
            << printer;
    }
}

TEST_F(AlignmentTest, CancelAtTheIntroductionPrintsNothing)
{
    jobs = AddPrinter(kQx7, kQx7);
    // The fixture's Run answers the introduction with Align, so this test needs a script of its
    // own.
    DialogScript script(jobs, [](int, HWND window, int) {
        Press(window, 2);
        return true;
    });
    // The result is 1 although nothing was printed, because it reports that the printer's record
    // was read.
    EXPECT_EQ(AlignPenService(kQx7, "", 0, nullptr), 1);
    EXPECT_EQ(script.Log(), std::vector<std::string>{"dialog 171"});
}

} // namespace
