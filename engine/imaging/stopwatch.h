#pragma once
// A microsecond stopwatch on the low dword of the performance counter, summing in units of
// 100 counter ticks (an interval must stay below 2^32 ticks).
#include <cstdint>

uint32_t PlatReadCounter();

class Stopwatch {
public:
    enum State : uint32_t { kIdle = 0, kRunning = 1, kStopped = 2 };

    void Reset();
    void Start();
    void Stop();
    // Elapsed microseconds over every Start/Stop pair since the last reset.
    int Elapsed() const;

private:
    uint32_t dwStart = 0;
    uint32_t dwStop = 0;
    uint32_t dwSum = 0;
    uint32_t dwState = kIdle;
};
