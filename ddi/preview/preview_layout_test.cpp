/*
 * Checks the slot layout, the order in which slots are built and the auto-print delay. The layout
 * cases compare the counts and each slot's position and pass. For the order, RunLoop plays both
 * the window and the page loop on one thread, posting requests at fixed steps, so the whole
 * sequence of steps can be compared exactly.
 */
#include "ddi/preview/preview_layout.h"

#include <gtest/gtest.h>

namespace qx::preview {
namespace {

TEST(PreviewLayout, SlotsSheetsAndWhereEachSlotsPageComesFrom)
{
    struct Case {
        const char* name;
        PreviewJobShape job;
        WORD slots, pagesPerSheet, sheets;
        std::vector<SlotSource> sources;
    };
    // With 5 two-sided pages the count becomes 6, so slots 3 to 5 are backs 1 to 3 and the last of
    // them is the empty one. A one-pass booklet gives two fronts whatever the page count or duplex
    // setting.
    const Case cases[] = {
        {"3 pages one-sided", {3, 1, 0, 0}, 3, 1, 3, {{1, 0}, {2, 0}, {3, 0}}},
        {"5 pages two-sided: an empty back", {5, 2, 0, 0}, 6, 1, 6, {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 1}}},
        {"1 page two-sided", {1, 3, 0, 0}, 1, 1, 1, {{1, 0}}},
        {"one-pass booklet of 7 pages", {7, 1, kLayoutBooklet, 0}, 2, 2, 1, {{1, 0}, {2, 0}}},
        {"one-pass two-sided booklet", {7, 2, kLayoutBooklet, 0}, 2, 2, 1, {{1, 0}, {2, 0}}},
        {"two-pass booklet of 3 slots rounds up", {3, 1, kLayoutBooklet, kFlagSecondPass}, 3, 2, 2,
         {{1, 0}, {2, 0}, {3, 0}}},
        {"two-pass two-sided booklet", {4, 2, kLayoutBooklet, kFlagSecondPass}, 4, 2, 2,
         {{1, 0}, {2, 0}, {1, 1}, {2, 1}}},
        {"no pages", {0, 1, 0, 0}, 0, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreviewLayout layout = LayOutSlots(c.job);
        EXPECT_EQ(layout.slotCount, c.slots);
        EXPECT_EQ(layout.pagesPerSheet, c.pagesPerSheet);
        EXPECT_EQ(layout.sheetCount, c.sheets);
        EXPECT_EQ(layout.slots, c.sources);
    }
}

// Requests the window makes after the loop has built a given number of slots.
struct Request {
    // Compared with the number of steps taken so far, zooms included; sheet and page count from 0,
    // and -1 asks for nothing.
    size_t afterSteps;
    int16_t sheet;
    int16_t page;
};

std::vector<PreviewSchedule::Step> RunLoop(const PreviewLayout& layout, const std::vector<Request>& requests)
{
    PreviewSchedule schedule(layout);
    PreviewRequests asked;
    std::vector<PreviewSchedule::Step> steps;
    // The limit turns a schedule that never ends into a failed comparison instead of a hang.
    while (steps.size() < 50) {
        // Requests are stored just before Next. Every pass adds a step, so each request is posted
        // once.
        for (const Request& r : requests)
            if (r.afterSteps == steps.size()) {
                asked.sheet = r.sheet;
                asked.page = r.page;
            }
        const auto step = schedule.Next(asked);
        if (!step)
            break;
        steps.push_back(*step);
        // A zoom shows a slot that is already built, so it is not reported again.
        if (!step->zoom)
            schedule.Built(step->slot);
    }
    return steps;
}

TEST(PreviewSchedule, BuildsAskedSheetsAndZoomsFirst)
{
    using S = PreviewSchedule::Step;
    const PreviewLayout sixPages = LayOutSlots({6, 1, 0, 0});
    const PreviewLayout booklet = LayOutSlots({8, 1, kLayoutBooklet, kFlagSecondPass});
    const PreviewLayout oddBooklet = LayOutSlots({3, 1, kLayoutBooklet, kFlagSecondPass});
    struct Case {
        const char* name;
        // Holds a reference, so the layouts above must outlive the table.
        const PreviewLayout& layout;
        std::vector<Request> requests;
        std::vector<S> steps;
    };
    // In the booklet case sheet 3 is asked for after slot 0, but Built(0) has already reserved
    // slot 1, so the order is 0, 1, 6, 7. In the zoom after the last slot, the pending page alone
    // keeps Next from ending the loop.
    const Case cases[] = {
        {"in order", sixPages, {}, {{0, false}, {1, false}, {2, false}, {3, false}, {4, false}, {5, false}}},
        {"sheet 4 asked while sheet 1 builds", sixPages, {{1, 3, -1}},
         {{0, false}, {3, false}, {1, false}, {2, false}, {4, false}, {5, false}}},
        {"a booklet sheet's second page follows its first", booklet, {{1, 3, -1}},
         {{0, false}, {1, false}, {6, false}, {7, false}, {2, false}, {3, false}, {4, false}, {5, false}}},
        {"a zoom of an unbuilt slot is dropped", sixPages, {{1, -1, 4}},
         {{0, false}, {1, false}, {2, false}, {3, false}, {4, false}, {5, false}}},
        {"a zoom of a built slot comes first", sixPages, {{2, -1, 0}},
         {{0, false}, {1, false}, {0, true}, {2, false}, {3, false}, {4, false}, {5, false}}},
        {"a zoom after the last slot", sixPages, {{6, -1, 5}},
         {{0, false}, {1, false}, {2, false}, {3, false}, {4, false}, {5, false}, {5, true}}},
        {"a built sheet is not built again", sixPages, {{2, 0, -1}},
         {{0, false}, {1, false}, {2, false}, {3, false}, {4, false}, {5, false}}},
        {"a half-filled last sheet ends the loop", oddBooklet, {}, {{0, false}, {1, false}, {2, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunLoop(c.layout, c.requests), c.steps);
    }
}

TEST(PreviewAutoPrint, TheDelayIsTheOptionsWordsSecondsInFullMilliseconds)
{
    // The second case shows that the high 16 bits are dropped. 60 seconds gives a period of 60000
    // ms, which must not be confused with an input of 60000, meaning never.
    const std::pair<DWORD, std::optional<DWORD>> cases[] = {
        {60, 60000}, {0x12340000 | 100, 100000}, {60000, std::nullopt}, {1, 1000},
    };
    for (const auto& [options, period] : cases)
        EXPECT_EQ(AutoPrintPeriod(options), period) << options;
}

} // namespace
} // namespace qx::preview
