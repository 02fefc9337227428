/*
 * Sums the intervals between Start and Stop in units of 100 counter ticks and scales them to
 * microseconds on request.
 */
#include "engine/imaging/stopwatch.h"

#include "platform/win/mul_div.h"
#include "platform/win/system_time.h"

uint32_t PlatReadCounter()
{
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return count.LowPart;
}

void Stopwatch::Reset()
{
    dwStart = dwStop = dwSum = 0;
    dwState = kIdle;
}

void Stopwatch::Start()
{
    dwState = kRunning;
    dwStart = PlatReadCounter();
}

void Stopwatch::Stop()
{
    dwState = kStopped;
    dwStop = PlatReadCounter();
    // Unsigned subtraction survives a counter wrap: from 0xFFFFFF00 to 0x100 is 512 ticks, which
    // adds 5.
    dwSum += (dwStop - dwStart) / 100;
}

int Stopwatch::Elapsed() const
{
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    // At 10 MHz a sum of 300 gives 3000 microseconds.
    return MulDiv(static_cast<int>(dwSum), 100000000, static_cast<int>(frequency.QuadPart));
}
