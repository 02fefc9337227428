#pragma once
// A fresh block of many megabytes made present by helper threads a little ahead of the one
// thread that fills it from the start. The first touch of a fresh page is the dear part of
// filling such a block (the kernel clears it, a virtual machine's host backs it); asked for
// with MADV_POPULATE_WRITE it runs on other processors while the filler copies, and the
// filler then finds its pages present. Populating changes no byte. Helpers never run more
// than `lead` bytes past what the filler has written, so a size announced but never sent
// costs at most that much memory. Where the kernel lacks the advice the helpers stop at
// their first refusal and the filler faults its pages in itself, as without them.
#include <sys/mman.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace qx {

class PagePopulator {
public:
    static constexpr size_t kSliceBytes = size_t{2} << 20;

    // Up to `helpers` threads over the whole pages of [block, block + bytes).
    PagePopulator(void* block, size_t bytes, unsigned helpers, size_t lead)
        : base_(reinterpret_cast<uintptr_t>(block)), lead_(lead)
    {
        next_ = (base_ + kPage - 1) & ~(kPage - 1);
        end_ = (base_ + bytes) & ~(kPage - 1);
#ifdef MADV_POPULATE_WRITE
        if (next_ >= end_)
            return;
        // Without memory or a thread, fewer helpers or none.
        try {
            helpers_.reserve(helpers);
            for (unsigned i = 0; i < helpers; ++i)
                helpers_.emplace_back([this] { Run(); });
        } catch (...) {
        }
#else
        (void)helpers;
#endif
    }
    ~PagePopulator() { Stop(); }
    PagePopulator(const PagePopulator&) = delete;
    PagePopulator& operator=(const PagePopulator&) = delete;

    // The filler has written the first `filled` bytes of the block.
    void Reached(size_t filled)
    {
        if (helpers_.empty())
            return;
        {
            const std::lock_guard lock(lock_);
            filled_ = filled;
        }
        moved_.notify_all();
    }

    // For tests: waits until the helpers have made present all they may for now, every slice
    // within the lead taken and populated, or until they have stopped.
    void AwaitSettledForTests()
    {
        std::unique_lock lock(lock_);
        moved_.wait(lock, [&] { return busy_ == 0 && (helpers_.empty() || stopped_ || !SliceWithinLead()); });
    }

    // Ends the helpers; a slice being populated is finished first.
    void Stop()
    {
        {
            const std::lock_guard lock(lock_);
            stopped_ = true;
        }
        moved_.notify_all();
        for (std::thread& helper : helpers_)
            helper.join();
        helpers_.clear();
    }

private:
    static constexpr uintptr_t kPage = 4096;

    // Whether a slice is left to take within the lead, past what the filler has already touched.
    bool SliceWithinLead()
    {
        next_ = std::max(next_, (base_ + filled_) & ~(kPage - 1));
        return next_ < end_ && next_ < base_ + filled_ + lead_;
    }

    // The next slice within the lead; false to end.
    bool TakeSlice(std::unique_lock<std::mutex>& lock, uintptr_t& from, uintptr_t& to)
    {
        moved_.wait(lock, [&] {
            const bool within = SliceWithinLead();
            return stopped_ || next_ >= end_ || within;
        });
        if (stopped_ || next_ >= end_)
            return false;
        from = next_;
        to = std::min(end_, from + kSliceBytes);
        next_ = to;
        ++busy_;
        return true;
    }

    void Run()
    {
        std::unique_lock lock(lock_);
        uintptr_t from = 0, to = 0;
        while (TakeSlice(lock, from, to)) {
            lock.unlock();
#ifdef MADV_POPULATE_WRITE
            const bool populated = madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
#else
            const bool populated = false;
#endif
            lock.lock();
            --busy_;
            if (!populated)
                stopped_ = true;
            moved_.notify_all();
        }
    }

    const uintptr_t base_;
    const size_t lead_;
    uintptr_t next_ = 0;
    uintptr_t end_ = 0;
    std::mutex lock_;
    std::condition_variable moved_;
    size_t filled_ = 0;
    int busy_ = 0; // slices taken and being populated
    bool stopped_ = false;
    std::vector<std::thread> helpers_;
};

} // namespace qx
