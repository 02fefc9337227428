// The stored service jobs read back as a printer reads them: PJL, the service command of
// each cleaning level, and ink exactly where each page's patterns are.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "services/testing/service_test_support.h"
#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"

namespace {

using namespace qx::services::test;
using qx::test::InkLevels;

// The values are the plane numbers passed to Coverage, and C to Y less C are the columns of the
// calibration patches, so the order matters.
enum Ink { K, C, M, Y };

struct DecodedServiceJob {
    qx::test::DecodedJob job;
    std::vector<size_t> rowBytes;
};

DecodedServiceJob Decode(unsigned id)
{
    const Bytes bytes = StoredJob(id);
    const auto components = qx::test::RasterComponents(bytes);
    // The decoder needs the plane widths before it can split the rows, and the test passes the
    // same widths on to InkLevels.
    std::vector<size_t> rowBytes = qx::test::PlaneRowBytes(components, 2400, 300);
    return {qx::test::DecodeJob(bytes, rowBytes), rowBytes};
}

// Mean coverage of an ink over a box of colour dots.
double Mean(const InkLevels& ink, int which, uint32_t x, uint32_t y, uint32_t w, uint32_t h)
{
    double sum = 0;
    for (uint32_t row = y; row < y + h; ++row)
        for (uint32_t column = x; column < x + w; ++column)
            sum += ink.Coverage(which, column, row);
    return sum / (w * h);
}

// Samples four dashes per ink: full coverage of that ink, none of the other three at the same dot,
// and blank paper ten dots further right.
void NozzleCheck(const InkLevels& ink)
{
    for (int which = K; which <= Y; ++which) {
        // The bands lie 90 dots apart: K starts at 40, C at 130, M at 220 and Y at 310.
        const uint32_t top = 40 + static_cast<uint32_t>(which) * 90;
        for (uint32_t i : {0u, 3u, 7u, 90u}) {
            // Dashes step 24 dots right and 8 down, and return to the top of the band after eight.
            // Dash 90 is at x = 40 + 2160 + 1 = 2201 and, since 90 % 8 is 2, at y = top + 16 + 5.
            const uint32_t x = 40 + i * 24 + 1, y = top + (i % 8) * 8 + 5;
            for (int other = K; other <= Y; ++other)
                EXPECT_EQ(ink.Coverage(other, x, y), other == which ? 1.0 : 0.0) << which << " dash " << i;
            EXPECT_EQ(ink.Coverage(which, x + 10, y), 0.0) << "between dashes";
        }
    }
}

// Checks five sets of five patterns, with lines of one ink above lines of a second. The check page
// may show just the middle pattern of a set and no pattern numbers, while the set's letter is on
// both pages.
void Alignment(const InkLevels& ink, bool check)
{
    const int inks[5][2] = {{K, C}, {K, M}, {K, Y}, {C, M}, {M, Y}};
    for (uint32_t set = 0; set < 5; ++set) {
        const uint32_t y = 30 + set * 150;
        EXPECT_GT(Mean(ink, K, 40, y + 20, 40, 56), 0.2) << "the set's letter";
        for (int k = 0; k < 5; ++k) {
            const uint32_t x = 200 + static_cast<uint32_t>(k) * 420;
            const bool shown = !check || k == 2;
            // The lower lines move two dots per pattern from the middle one: 4 to the left for k =
            // 0, none for k = 2, 4 to the right for k = 4. The sum is done in int because the
            // shift can be negative.
            const uint32_t lower = static_cast<uint32_t>(static_cast<int>(x) + 2 * (k - 2));
            EXPECT_EQ(ink.Coverage(inks[set][0], x + 1, y + 10), shown ? 1.0 : 0.0) << set << "/" << k;
            EXPECT_EQ(ink.Coverage(inks[set][1], lower + 1, y + 60), shown ? 1.0 : 0.0) << set << "/" << k;
            EXPECT_EQ(ink.Coverage(inks[set][1], x + 8, y + 60), 0.0) << "between lines";
            EXPECT_EQ(Mean(ink, K, x + 140, y + 108, 20, 28) > 0.1, !check) << "the pattern's number";
        }
    }
}

void Calibration(const InkLevels& ink)
{
    // A row holds the percentages of C, M and Y for one patch, and the patches run left to right,
    // then down, three to a line.
    const double patches[9][3] = {{35, 10, 10}, {35, 8, 10}, {35, 5, 10}, {35, 10, 5}, {35, 8, 8},
                                  {35, 5, 8},   {35, 10, 5}, {35, 8, 5},  {35, 5, 5}};
    for (uint32_t i = 0; i < 9; ++i) {
        const uint32_t x = 150 + (i % 3) * 750, y = 60 + (i / 3) * 560;
        EXPECT_EQ(Mean(ink, K, x, y, 600, 420), 0.0) << "patch " << i;
        // The mean may be off by 0.07, so 35 percent passes from 0.28 to 0.42.
        for (int which = C; which <= Y; ++which)
            EXPECT_NEAR(Mean(ink, which, x, y, 600, 420), patches[i][which - C] / 100, 0.07) << "patch " << i;
        EXPECT_GT(Mean(ink, K, x + 280, y + 450, 30, 42), 0.2) << "the patch's letter";
    }
}

TEST(StoredJobs, EachDecodesToItsPageAndCommands)
{
    struct Case {
        unsigned id;
        std::string name;
        std::string cleanLevel; // "" when the job cleans nothing
        size_t rows;
        std::function<void(const InkLevels&)> page;
    };
    const Case cases[] = {
        {129, "Clean Level 1", "1", 420, NozzleCheck},
        {130, "Clean Level 2", "2", 420, NozzleCheck},
        {131, "Clean Level 3", "3", 420, NozzleCheck},
        {140, "Align Printheads", "", 800, [](const InkLevels& ink) { Alignment(ink, false); }},
        {141, "Alignment Check", "", 800, [](const InkLevels& ink) { Alignment(ink, true); }},
        {132, "Calibrate Color", "", 1700, Calibration},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const DecodedServiceJob decoded = Decode(c.id);
        const auto& job = decoded.job;
        EXPECT_EQ(job.pjlLines, (std::vector<std::string>{"@PJL JOB NAME=\"" + c.name + "\"",
                                                          "@PJL ENTER LANGUAGE=PCL3GUI", "@PJL EOJ"}));
        std::string cleaning;
        // The values are joined, so a job that sent the level 1 command twice would give "11" and
        // fail, and a job without the command gives the empty string.
        for (const auto& command : job.commands)
            if (command.group == "*z" && command.terminator == 'C')
                cleaning += command.value;
        EXPECT_EQ(cleaning, c.cleanLevel);
        EXPECT_EQ(decoded.rowBytes, (std::vector<size_t>{300, 300, 300, 300}));
        // The test has to stop here on a wrong count, since the first page is indexed next.
        ASSERT_EQ(job.pages.size(), 1u);
        EXPECT_EQ(job.pages[0].rowCount, c.rows);
        c.page(InkLevels(job.pages[0], decoded.rowBytes));
    }
}

TEST(StoredJobs, TheJobsOtherModelsAskForAreNotShipped)
{
    // Job 134 is the page the alignment service sends for alignment kind 2; the records of the two
    // models tested have kinds 3 and 4.
    for (const unsigned id : {133u, 134u, 139u, 144u})
        EXPECT_TRUE(StoredJob(id).empty()) << id;
}

} // namespace
