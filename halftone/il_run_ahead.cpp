#include "halftone/il_run_ahead.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "common/usable_processors.h"
#include "halftone/il_error_rows.h"
#include "halftone/il_row_steps.h"

namespace {

// Runs of fewer pixels are converted whole: the partner's hand-off would cost more (unless
// the thread count was asked for, as tests do, down to parts of a group of four).
constexpr int32_t kSplitPixels = 512;
constexpr int32_t kAlwaysSplitPixels = 8;

// A sleeping thread is woken for a batch of rows, not for each: in a virtual machine a
// wake-up costs about as much as halftoning a plane group of a row. The ring holds several
// batches, so the other side never runs dry waiting for one.
constexpr uint64_t kWakeBatch = 8;
static_assert(ILRowRing::kSlots >= 4 * kWakeBatch);

bool WakesFor(uint64_t rows)
{
    return rows % kWakeBatch == 0;
}

// The plane groups of each worker: the cyan group is the heaviest, so with two workers
// black and yellow share the other.
void ShareGroups(int workers, uint8_t* groupsOf)
{
    constexpr uint8_t kBlack = 1, kCyan = 2, kYellow = 4;
    if (workers == 1) {
        groupsOf[0] = kBlack | kCyan | kYellow;
    } else if (workers == 2) {
        groupsOf[0] = kCyan;
        groupsOf[1] = kBlack | kYellow;
    } else {
        groupsOf[0] = kBlack;
        groupsOf[1] = kCyan;
        groupsOf[2] = kYellow;
    }
}

} // namespace

// Unasked, the caller and two workers: the caller's share of each row (fetching, converting,
// handing over) bounds the page, and a third worker or a partner converting half of each row
// costs more in wake-ups than it saves. On four processors of a virtual machine a photo page
// took 0.46 s of processor time and 0.31 s on the clock on three threads, against 0.62 s and
// 0.34 s on four (two workers and the partner).
constexpr long kThreadsUnasked = 3;

int ILRunAhead::ThreadsWanted(bool* asked)
{
    long wanted = std::min(long{qx::UsableProcessors()}, kThreadsUnasked);
    bool chosen = false;
    if (const char* text = std::getenv("QX_HALFTONE_THREADS")) {
        char* end = nullptr;
        const long number = std::strtol(text, &end, 10);
        chosen = end != text && *end == '\0' && number >= 1;
        wanted = chosen ? number : wanted;
    }
    if (asked != nullptr)
        *asked = chosen;
    return static_cast<int>(std::min(wanted, long{2 + kILPlaneGroups}));
}

// Past two workers, converting on the caller's thread is the slowest stage: the next
// thread converts half of every row.
ILRunAhead* ILRunAhead::Create(int threads, bool asked) noexcept
{
    if (threads <= 1)
        return nullptr;
    const int extra = threads - 1;
    const bool split = extra >= 3;
    return new (std::nothrow) ILRunAhead(split ? extra - 1 : extra, split, asked);
}

ILRunAhead::ILRunAhead(int workers, bool split, bool always)
    : workers_(std::clamp(workers, 1, kILPlaneGroups)), always_(always), wantsSplit_(split)
{
    ShareGroups(workers_, groupsOf_);
}

// No threads, no run-ahead: the job halftones on its own thread.
bool ILRunAhead::StartWorkers() noexcept
{
    if (!threads_.empty() || startFailed_)
        return !startFailed_;
    try {
        threads_.reserve(static_cast<size_t>(workers_));
        for (int w = 0; w < workers_; ++w)
            threads_.emplace_back([this, w] { Loop(w); });
        if (wantsSplit_)
            split_.reset(ILRowSplit::Create(always_ ? kAlwaysSplitPixels : kSplitPixels)); // none: whole rows here
        return true;
    } catch (...) {
        startFailed_ = true;
        produced_.Publish(ILCounter::kStop);
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
        return false;
    }
}

ILRunAhead::~ILRunAhead()
{
    produced_.Publish(produced_.value.load(std::memory_order_relaxed) | ILCounter::kStop);
    produced_.value.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void ILRunAhead::Loop(int worker)
{
    uint64_t next = done_[worker].value.load(std::memory_order_relaxed);
    for (;;) {
        // The caller may wait on a row of the batch not yet woken for.
        done_[worker].Wake();
        const uint64_t produced = produced_.Await(next);
        if (produced & ILCounter::kStop)
            return;
        for (; next < produced; ++next) {
            ILRowSlot& slot = ring_[next];
            for (int group = 0; group < kILPlaneGroups; ++group) {
                if (groupsOf_[worker] & (1u << group))
                    ILRunSlotGroup(*world_, layout_, slot, group);
            }
            done_[worker].Publish(next + 1, WakesFor(next + 1));
        }
    }
}

bool ILRunAhead::Finished(uint64_t row) const
{
    for (size_t w = 0; w < threads_.size(); ++w) {
        if (done_[w].value.load(std::memory_order_acquire) <= row)
            return false;
    }
    return true;
}

// Waits until every worker has diffused the rows before `rows`.
void ILRunAhead::AwaitFinished(uint64_t rows)
{
    for (size_t w = 0; w < threads_.size(); ++w) {
        uint64_t done = done_[w].value.load(std::memory_order_acquire);
        while (done < rows) {
            // The worker may sleep on rows set up but not yet woken for.
            produced_.Wake();
            done = done_[w].Await(done);
        }
    }
}

void ILRunAhead::StartBand(ILWorld& world)
{
    world_ = &world;
    state_ = State::kLearning;
    failure_ = 0;
}

void ILRunAhead::Learn(const ILWorld& world, const KVRaster& raster)
{
    if (state_ != State::kLearning)
        return;
    ILRowLayout layout;
    const bool fits = layout.Learn(world, raster) && (always_ || layout.WorthThreads()) && ring_.Prepare(layout);
    layout_ = layout;
    state_ = fits && StartWorkers() ? State::kRunning : State::kSingle;
}

int32_t ILRunAhead::Row(ILWorld& world, bool firstOfInput, void* user)
{
    const HTCB& htcb = world.htcb;
    if (htcb.GetKVRaster == nullptr || htcb.SendKVRaster == nullptr || htcb.SendRasterMayYield == nullptr)
        return kILFault;
    uint64_t produced = produced_.value.load(std::memory_order_relaxed);
    if (produced - handedOver_ == ILRowRing::kSlots) {
        if (const int32_t status = HandOver(world, user); status < 0)
            return status;
    }
    ILRowSlot& slot = ring_[produced];
    slot.clears.count = 0;
    const bool modulated = world.mode.method == kMethodModulated;
    if (modulated || firstOfInput) {
        // A reset rewrites every error row: the workers must be done with them first.
        if (ILAdvanceResetsRows(world))
            AwaitIdle();
        HTAdvanceErrorRows(world, &slot.clears);
    }
    if (modulated)
        ILAdvancePhases(world);
    slot.status = kILOk;
    slot.planesSet = 0;
    if (world.band.extent.blank)
        world.band.previous = {};
    else
        SetUpSlot(world, slot);
    ++world.perConfig.rowCounter;
    ++produced;
    produced_.Publish(produced, WakesFor(produced));
    const int32_t status = HandOverFinished(world, user);
    return status < 0 ? status : slot.status;
}

void ILRunAhead::SetUpSlot(ILWorld& world, ILRowSlot& slot)
{
    world.rowSplit = split_.get();
    ILSetUpSlot(world, layout_, slot);
    world.rowSplit = nullptr;
}

// Hands over the rows the workers have finished, without waiting for more.
int32_t ILRunAhead::HandOverFinished(ILWorld& world, void* user)
{
    const uint64_t produced = produced_.value.load(std::memory_order_relaxed);
    while (handedOver_ < produced && Finished(handedOver_)) {
        if (const int32_t status = HandOver(world, user); status < 0)
            return status;
    }
    return kILOk;
}

// The oldest row to the engine, as the single-threaded loop hands a row: borrow a raster,
// fill it, ask whether to yield (the blocks may move then: no worker may hold a pointer
// into them), give it back.
int32_t ILRunAhead::HandOver(ILWorld& world, void* user)
{
    const HTCB& htcb = world.htcb;
    ILRowSlot& slot = ring_[handedOver_];
    AwaitFinished(handedOver_ + 1);
    ++handedOver_;
    KVRaster* raster = nullptr;
    int32_t status = htcb.GetKVRaster(&raster, user);
    if (status >= 0 && raster == nullptr)
        status = kILRefused;
    if (status < 0) {
        ILClearSlot(layout_, slot);
        failure_ = status;
        return status;
    }
    if (layout_.Matches(*raster)) {
        ILDeliverSlot(layout_, slot, *raster);
    } else {
        ILClearSlot(layout_, slot);
        status = kILRefused; // the band's rasters changed shape under rows already halftoned
    }
    status = status < 0 ? status : slot.status;
    const bool yield = status >= 0 && htcb.SendRasterMayYield(user) != 0;
    if (yield)
        AwaitIdle();
    const int32_t sent = yield ? ILSendUnlocked(world, raster, user) : htcb.SendKVRaster(raster, user);
    status = status < 0 ? status : sent;
    if (status < 0)
        failure_ = status;
    return status;
}

int32_t ILRunAhead::Finish(ILWorld& world, void* user)
{
    if (state_ != State::kRunning) {
        state_ = State::kSingle;
        return kILOk;
    }
    const uint64_t produced = produced_.value.load(std::memory_order_relaxed);
    while (failure_ >= 0 && handedOver_ < produced)
        HandOver(world, user);
    AwaitIdle();
    for (; handedOver_ < produced; ++handedOver_)
        ILClearSlot(layout_, ring_[handedOver_]);
    state_ = State::kSingle;
    return failure_;
}

ILRunAhead* ILRunAheadFor(ILWorld& world)
{
    if (!world.runAheadChosen) {
        world.runAheadChosen = 1;
        bool asked = false;
        const int threads = ILRunAhead::ThreadsWanted(&asked);
        world.runAhead = ILRunAhead::Create(threads, asked);
    }
    return world.runAhead;
}
