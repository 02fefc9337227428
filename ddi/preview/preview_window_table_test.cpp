/*
 * Checks the window table through its public calls, with made-up window values and recorders in
 * place of dialogs. The first two tests follow entries through Dispatch and Take on one thread,
 * including reuse and a full table. The last lets threads compete for the entries and then checks
 * that none was left occupied.
 */
#include "ddi/preview/preview_window_table.h"

#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/window/winuser.h"

namespace qx::preview {
namespace {

HWND Window(uintptr_t n)
{
    return reinterpret_cast<HWND>(n);
}

class Recorder : public PreviewMessageTarget {
public:
    LRESULT OnMessage(HWND, UINT message, WPARAM, LPARAM) override
    {
        messages.push_back(message);
        // Any non-zero result will do: it tells a handled message from the 0 that Dispatch gives
        // without an entry.
        return 7;
    }
    std::vector<UINT> messages;
};

TEST(PreviewWindowTable, EntriesAreTakenFromTheFirstFreeAndGivenBackOnDestroy)
{
    PreviewWindowTable table;
    Recorder first, second, third;
    const auto init = [&](uintptr_t w, Recorder& r) {
        // The cast to the base comes first because Dispatch turns lParam straight back into a
        // PreviewMessageTarget pointer.
        return table.Dispatch(Window(w), WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(static_cast<PreviewMessageTarget*>(&r)));
    };
    EXPECT_EQ(init(1, first), 7);
    EXPECT_EQ(init(2, second), 7);
    EXPECT_EQ(table.Find(Window(1)), &first);
    EXPECT_EQ(table.Find(Window(2)), &second);
    EXPECT_EQ(table.Dispatch(Window(1), WM_DESTROY, 0, 0), 7);
    EXPECT_EQ(table.Find(Window(1)), nullptr);
    EXPECT_EQ(table.Dispatch(Window(1), WM_TIMER, 0, 0), 0) << "a late message after destroy";
    EXPECT_EQ(init(3, third), 7);
    // Window 3 reused entry 0, freed by window 1, and window 2 still holds entry 1, so the next
    // free index is 2.
    EXPECT_EQ(table.Take(Window(9), &third), 2);
    EXPECT_EQ(table.Dispatch(Window(4), WM_TIMER, 0, 0), 0) << "a window in no entry";
    EXPECT_EQ(first.messages, (std::vector<UINT>{WM_INITDIALOG, WM_DESTROY}));
    EXPECT_EQ(third.messages, (std::vector<UINT>{WM_INITDIALOG}));
}

TEST(PreviewWindowTable, ASixthPreviewTakesNoEntryAndHandlesNothing)
{
    PreviewWindowTable table;
    Recorder previews[6];
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table.Take(Window(10 + i), &previews[i]), i);
    // Entries 0 to 4 are occupied, so Take fails inside Dispatch, Find returns null and the sixth
    // recorder is never called.
    EXPECT_EQ(table.Dispatch(Window(20), WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(static_cast<PreviewMessageTarget*>(&previews[5]))), 0);
    EXPECT_TRUE(previews[5].messages.empty());
}

TEST(PreviewWindowTable, PreviewsOnManyThreadsNeverShareAnEntry)
{
    PreviewWindowTable table;
    constexpr int kThreads = 8, kRounds = 2000;
    std::vector<int> clashes(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            Recorder self;
            for (int round = 0; round < kRounds; ++round) {
                // Thread t counts up from 100000 * (t + 1) for 2000 rounds, so no two threads use
                // the same window value.
                const HWND window = Window(100000 * (t + 1) + round);
                // Eight threads compete for five entries, so a full table is expected here and
                // does not count as a clash.
                if (table.Take(window, &self) < 0)
                    continue;
                if (table.Find(window) != &self)
                    ++clashes[t];
                table.Release(window);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(clashes, std::vector<int>(kThreads, 0));
    // Getting 0 to 4 in order proves that every entry was released.
    for (int i = 0; i < PreviewWindowTable::kEntries; ++i)
        EXPECT_EQ(table.Take(Window(90 + i), nullptr), i);
}

} // namespace
} // namespace qx::preview
