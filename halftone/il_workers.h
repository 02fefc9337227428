#pragma once
// A small pool of threads that halftones the independent plane groups of an output row side
// by side. One pool per job, made at the job's first band; the caller always takes part,
// so a pool of n threads starts n - 1.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "halftone/il_world.h"

// Plane groups that can run side by side: black, cyan with magenta, yellow.
inline constexpr int kILPlaneGroups = 3;

class ILWorkers {
public:
    using Task = void (*)(void* context, int index);

    // The threads a job uses: QX_HALFTONE_THREADS (at most one per plane group, 3); 1, the
    // single-threaded loop, when it is unset or not a number.
    static int ThreadsWanted();
    // Null when one thread is wanted or none can be started.
    static ILWorkers* Create(int threads) noexcept;

    explicit ILWorkers(int threads);
    ~ILWorkers();
    ILWorkers(const ILWorkers&) = delete;
    ILWorkers& operator=(const ILWorkers&) = delete;

    int Threads() const { return static_cast<int>(threads_.size()) + 1; }
    // Runs task(context, i) for every i below count (at most Threads()): the caller takes 0,
    // the workers the rest; returns when all are done.
    void Run(int count, Task task, void* context);

private:
    void Loop(int index);

    std::vector<std::thread> threads_;
    std::atomic<uint32_t> generation_{0};
    std::atomic<int> pending_{0};
    std::atomic<bool> stopping_{false};
    Task task_ = nullptr;
    void* context_ = nullptr;
    int count_ = 0;
};

// The job's threads, made when its first wide row wants them; null for one thread.
ILWorkers* ILWorkersFor(ILWorld& world);
