// Previews side by side in one process: each job's preview has its own thread and window, a
// process holds five at a time, and a job beyond them prints without one.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/engine_test_support.h"
#include "tests/e2e/preview_session.h"

namespace qx::e2e::preview {
namespace {

constexpr int kOpenAtOnce = 5;
// Long enough for any job here, so that a hang fails instead of stalling the run.
constexpr auto kHangGuard = std::chrono::seconds(120);

// The users of every open preview: each window is kept open until the test lets it print.
class Crowd {
public:
    Crowd()
    {
        qx::window::SetIdleScript([this](HWND dialog) {
            if (dialog != nullptr)
                Serve(dialog);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return true;
        });
    }
    ~Crowd() { qx::window::SetIdleScript({}); }

    size_t Seen() const
    {
        std::lock_guard lock(lock_);
        return seen_.size();
    }
    bool WaitUntilSeen(size_t count) const
    {
        std::unique_lock lock(lock_);
        return newWindow_.wait_for(lock, kHangGuard, [&] { return seen_.size() >= count; });
    }
    // The first window seen prints; its job then ends.
    void PrintFirst()
    {
        std::lock_guard lock(lock_);
        release_.insert(order_.front());
    }
    void PrintAll()
    {
        std::lock_guard lock(lock_);
        releaseAll_ = true;
    }

private:
    void Serve(HWND dialog)
    {
        {
            std::lock_guard lock(lock_);
            if (seen_.insert(dialog).second) {
                order_.push_back(dialog);
                newWindow_.notify_all();
            }
            if (!releaseAll_ && release_.count(dialog) == 0)
                return;
            if (!printed_.insert(dialog).second)
                return;
        }
        qx::window::Click(GetDlgItem(dialog, kPrint));
    }

    mutable std::mutex lock_;
    mutable std::condition_variable newWindow_;
    std::set<HWND> seen_, release_, printed_;
    std::vector<HWND> order_;
    bool releaseAll_ = false;
};

using Pending = std::vector<std::future<JobOutcome>>;

// Jobs printing aside, each on a thread of its own, told as each ends.
class Aside {
public:
    ~Aside()
    {
        for (std::thread& job : threads_)
            job.join();
    }

    std::future<JobOutcome> Print(std::function<JobOutcome()> job)
    {
        std::promise<JobOutcome> outcome;
        std::future<JobOutcome> printed = outcome.get_future();
        threads_.emplace_back([this, job = std::move(job), outcome = std::move(outcome)]() mutable {
            outcome.set_value(job());
            // Taken between the outcome and the telling: a waiter either sees the outcome or is told.
            { const std::lock_guard lock(lock_); }
            jobEnded_.notify_all();
        });
        return printed;
    }

    // The first of the jobs to end, or none within the guard's time.
    Pending::iterator FirstEnded(Pending& jobs)
    {
        std::unique_lock lock(lock_);
        auto ended = jobs.end();
        jobEnded_.wait_for(lock, kHangGuard, [&] {
            ended = std::find_if(jobs.begin(), jobs.end(), [](const std::future<JobOutcome>& job) {
                return job.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            });
            return ended != jobs.end();
        });
        return ended;
    }

private:
    std::mutex lock_;
    std::condition_variable jobEnded_;
    std::vector<std::thread> threads_;
};

// Five previews open at once; a sixth job prints at once without one; once one of the five
// has printed, its place serves the next job's preview; then every job prints. A printer
// prints one job at a time, so each job is of a printer of its own.
TEST_F(PrintPreview, FivePreviewsAtATimeAndTheNextJobsPrint)
{
    std::vector<std::unique_ptr<qx::e2e::BackEndPrinter>> printers;
    for (int i = 0; i < kOpenAtOnce + 2; ++i) {
        const std::u16string name = kPrinter + Numbered(u" %d", i + 1);
        qx::engine::test::InstallPrinter(name, u"KV QX7 Series Printer");
        printers.push_back(std::make_unique<qx::e2e::BackEndPrinter>(name, QX_TEST_DRIVER_DIR));
    }
    Crowd crowd;
    // Ended while the crowd still serves their windows.
    Aside aside;
    size_t next = 0;
    const auto printAside = [&] {
        const qx::e2e::BackEndPrinter& printer = *printers.at(next++);
        return aside.Print([&printer] {
            const std::optional<PRIVDEVMODE> prepared = printer.Prepared(Card());
            return prepared ? printer.Print(*prepared, 1, BarsAndBlock) : JobOutcome{};
        });
    };
    Pending open;
    // Whatever fails, the windows still open print, so that their jobs end.
    const std::unique_ptr<Crowd, void (*)(Crowd*)> printAtEnd(&crowd, [](Crowd* c) { c->PrintAll(); });
    for (int i = 0; i < kOpenAtOnce; ++i)
        open.push_back(printAside());
    ASSERT_TRUE(crowd.WaitUntilSeen(kOpenAtOnce));

    std::future<JobOutcome> sixth = printAside();
    ASSERT_EQ(sixth.wait_for(kHangGuard), std::future_status::ready) << "the sixth job waits on no preview";
    EXPECT_EQ(BarsPerSheet(sixth.get().bytes), std::vector<int>{1});
    EXPECT_EQ(crowd.Seen(), size_t{kOpenAtOnce}) << "the sixth showed no window";

    crowd.PrintFirst();
    const auto printed = aside.FirstEnded(open);
    ASSERT_NE(printed, open.end());
    EXPECT_EQ(BarsPerSheet(printed->get().bytes), std::vector<int>{1});
    open.erase(printed);

    open.push_back(printAside());
    EXPECT_TRUE(crowd.WaitUntilSeen(kOpenAtOnce + 1)) << "the freed place shows the next preview";

    crowd.PrintAll();
    for (auto& pending : open) {
        ASSERT_EQ(pending.wait_for(kHangGuard), std::future_status::ready);
        EXPECT_EQ(BarsPerSheet(pending.get().bytes), std::vector<int>{1});
    }
}

} // namespace
} // namespace qx::e2e::preview
