#pragma once
// Halftoning on several cores with the bytes of one. The caller's thread fetches, converts
// and sets up every output row in the order of the single-threaded loop (so every random
// draw and every piece of band state comes out the same) into a ring of row slots; one
// worker thread per share of the plane groups diffuses the slots in row order, each running
// ahead on its own; the caller hands the finished rows to the engine in order. Callbacks
// run on the caller's thread only. One per job, made at its first band.
#include <memory>
#include <cstdint>
#include <thread>
#include <vector>

#include "halftone/il_row_slot.h"
#include "halftone/il_row_split.h"
#include "halftone/il_wait.h"
#include "halftone/il_world.h"

class ILRunAhead {
public:
    // The threads a job halftones on, the caller's among them: QX_HALFTONE_THREADS when it
    // is a number (besides the caller at most one per plane group and one that converts half
    // of every row), else the processors, up to the caller and two workers.
    // `asked` tells whether the variable chose.
    static int ThreadsWanted(bool* asked = nullptr);
    // Null when one thread is wanted or there is no memory.
    static ILRunAhead* Create(int threads, bool asked) noexcept;

    // The workers start with the job's first band whose rows are worth them; `always`: with
    // its first band, however narrow.
    // `split`: a partner thread converts half of every wide row with the caller.
    ILRunAhead(int workers, bool split, bool always);
    ~ILRunAhead();
    ILRunAhead(const ILRunAhead&) = delete;
    ILRunAhead& operator=(const ILRunAhead&) = delete;

    // A band starts: its first row runs on the caller's thread and shows its rasters.
    void StartBand(ILWorld& world);
    // Takes the layout of the band's rasters; a raster the ring cannot stand in for keeps
    // the band on the caller's thread.
    void Learn(const ILWorld& world, const KVRaster& raster);
    bool Running() const { return state_ == State::kRunning; }
    // One output row set up into the ring, and whatever rows are finished handed over.
    int32_t Row(ILWorld& world, bool firstOfInput, void* user);
    // The band's end: every row left handed over (up to the first failure), the workers
    // idle. The first failure of a hand-over, else 0.
    int32_t Finish(ILWorld& world, void* user);

private:
    enum class State { kLearning, kRunning, kSingle };

    bool StartWorkers() noexcept;
    void Loop(int worker);
    bool Finished(uint64_t row) const;
    void AwaitFinished(uint64_t row);
    void AwaitIdle() { AwaitFinished(produced_.value.load(std::memory_order_relaxed)); }
    void SetUpSlot(ILWorld& world, ILRowSlot& slot);
    int32_t HandOver(ILWorld& world, void* user);
    int32_t HandOverFinished(ILWorld& world, void* user);

    std::vector<std::thread> threads_;
    int workers_;
    bool always_;
    bool wantsSplit_;
    std::unique_ptr<ILRowSplit> split_;
    bool startFailed_ = false;
    uint8_t groupsOf_[kILPlaneGroups] = {}; // by worker: a mask of plane groups
    ILCounter produced_;                        // rows set up, ever; the stop bit on shutdown
    ILCounter done_[kILPlaneGroups];            // by worker: rows diffused, ever
    const ILWorld* world_ = nullptr; // the band's world, for the workers' error clears
    ILRowLayout layout_ = {};
    ILRowRing ring_;
    State state_ = State::kSingle;
    uint64_t handedOver_ = 0;
    int32_t failure_ = 0;
};

// The job's pipeline, made at its first band; null for one thread.
ILRunAhead* ILRunAheadFor(ILWorld& world);
