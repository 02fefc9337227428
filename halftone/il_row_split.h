#pragma once
// A partner thread that converts one part of a wide row while the caller converts the other:
// colour conversion is the one halftoning step left on the caller's thread when the plane
// groups run ahead on their own.
#include <cstdint>
#include <thread>

#include "halftone/il_wait.h"

class ILRowSplit {
public:
    using Task = void (*)(void* context, int part);

    // Null when no thread can be started. Runs of fewer than `minimumPixels` are not worth
    // the hand-off.
    static ILRowSplit* Create(int32_t minimumPixels) noexcept;
    ~ILRowSplit();
    ILRowSplit(const ILRowSplit&) = delete;
    ILRowSplit& operator=(const ILRowSplit&) = delete;

    bool Worth(int32_t pixels) const { return pixels >= minimumPixels_; }
    // task(context, 0) here and task(context, 1) on the partner when it takes it up while
    // part 0 runs, else here too: on a busy machine a sleeping or descheduled partner would
    // hold up every row. Returns when both parts are done.
    void Run(Task task, void* context);

private:
    explicit ILRowSplit(int32_t minimumPixels) : minimumPixels_(minimumPixels) {}
    void Loop();

    int32_t minimumPixels_;
    std::thread thread_;
    ILCounter posted_; // parts handed to the partner, ever; the stop bit on shutdown
    ILCounter done_;   // parts the partner finished, ever
    ILCounter claimed_; // the last part either side took up
    Task task_ = nullptr;
    void* context_ = nullptr;
};
