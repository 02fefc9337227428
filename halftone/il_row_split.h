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
    // task(context, 1) on the partner and task(context, 0) here; returns when both are done.
    void Run(Task task, void* context);

private:
    explicit ILRowSplit(int32_t minimumPixels) : minimumPixels_(minimumPixels) {}
    void Loop();

    int32_t minimumPixels_;
    std::thread thread_;
    ILWaiters waiters_;
    ILCounter posted_; // parts handed to the partner, ever; the stop bit on shutdown
    ILCounter done_;   // parts the partner finished, ever
    Task task_ = nullptr;
    void* context_ = nullptr;
};
