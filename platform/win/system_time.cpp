/*
 * Answers the Windows time calls from the host's clocks. Calendar time starts at WallClockNow,
 * which gives the pinned moment if a test has set one, and is split into seconds and milliseconds
 * before the C library turns it into date fields. The tick count and the performance counter read
 * the steady clock instead, so pinning the wall clock does not move them.
 */
#include "platform/win/system_time.h"

#include <mutex>
#include <thread>
#include <time.h>

namespace {

constexpr int64_t kPerformanceFrequency = 10'000'000;

// Guards pinnedClock, which a test may set while another thread reads the time.
std::mutex clockMutex;
std::optional<std::chrono::system_clock::time_point> pinnedClock;

// tm counts years from 1900 and months from 0, so 124 and 6 become 2024 and 7. Weekdays start at
// Sunday = 0 in both.
SYSTEMTIME ToSystemTime(const tm& fields, int milliseconds)
{
    SYSTEMTIME out{};
    out.wYear = static_cast<WORD>(fields.tm_year + 1900);
    out.wMonth = static_cast<WORD>(fields.tm_mon + 1);
    out.wDayOfWeek = static_cast<WORD>(fields.tm_wday);
    out.wDay = static_cast<WORD>(fields.tm_mday);
    out.wHour = static_cast<WORD>(fields.tm_hour);
    out.wMinute = static_cast<WORD>(fields.tm_min);
    out.wSecond = static_cast<WORD>(fields.tm_sec);
    out.wMilliseconds = static_cast<WORD>(milliseconds);
    return out;
}

// A moment as whole seconds since the epoch and the milliseconds past them.
void Split(std::chrono::system_clock::time_point moment, time_t& seconds, int& millis)
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(moment.time_since_epoch());
    // floor keeps the milliseconds in 0 to 999 before the epoch too: -1 ms becomes second -1 and
    // 999 ms, where truncation would give -1 ms.
    const auto whole = floor<std::chrono::seconds>(sinceEpoch);
    seconds = static_cast<time_t>(whole.count());
    millis = static_cast<int>((sinceEpoch - whole).count());
}

int64_t MonotonicNanoseconds()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

namespace qx {

void SetClockForTests(std::optional<std::chrono::system_clock::time_point> now)
{
    std::lock_guard lock(clockMutex);
    pinnedClock = now;
}

std::chrono::system_clock::time_point WallClockNow()
{
    std::lock_guard lock(clockMutex);
    return pinnedClock ? *pinnedClock : std::chrono::system_clock::now();
}

SYSTEMTIME UtcSystemTime(std::chrono::system_clock::time_point moment)
{
    time_t seconds;
    int millis;
    Split(moment, seconds, millis);
    tm fields{};
    gmtime_r(&seconds, &fields);
    return ToSystemTime(fields, millis);
}

} // namespace qx

extern "C" void GetSystemTime(LPSYSTEMTIME utc)
{
    if (utc)
        *utc = qx::UtcSystemTime(qx::WallClockNow());
}

extern "C" void GetLocalTime(LPSYSTEMTIME local)
{
    if (!local)
        return;
    time_t seconds;
    int millis;
    Split(qx::WallClockNow(), seconds, millis);
    // localtime_r need not look at TZ itself, so a changed zone is picked up here.
    tzset();
    tm fields{};
    localtime_r(&seconds, &fields);
    *local = ToSystemTime(fields, millis);
}

extern "C" DWORD GetTickCount()
{
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
    return static_cast<DWORD>(MonotonicNanoseconds() / 1'000'000);
}

extern "C" BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
        return FALSE;
    // One count is 1'000'000'000 / 10'000'000 = 100 ns; the frequency must divide a billion evenly
    // for this to stay exact.
    count->QuadPart = MonotonicNanoseconds() / (1'000'000'000 / kPerformanceFrequency);
    return TRUE;
}

extern "C" BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = kPerformanceFrequency;
    return TRUE;
}

extern "C" void Sleep(DWORD milliseconds)
{
    // Taken as a plain number, INFINITE would end after about 49.7 days.
    if (milliseconds == INFINITE) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
