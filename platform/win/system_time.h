#pragma once
// Wall clock, time zone, tick count and the high-resolution counter. The wall clock can
// be pinned by tests; the time zone comes from the host's zone database and honours TZ.
#include "platform/win/types.h"

#include <chrono>
#include <optional>

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct TIME_ZONE_INFORMATION {
    LONG Bias;
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate;
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
};
using LPTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;

static_assert(sizeof(SYSTEMTIME) == 16 && sizeof(FILETIME) == 8);
static_assert(sizeof(TIME_ZONE_INFORMATION) == 172);
static_assert(offsetof(TIME_ZONE_INFORMATION, StandardDate) == 68);
static_assert(offsetof(TIME_ZONE_INFORMATION, DaylightName) == 88);
static_assert(offsetof(TIME_ZONE_INFORMATION, DaylightBias) == 168);

inline constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;
inline constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
inline constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
inline constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

extern "C" {
void GetSystemTime(LPSYSTEMTIME utc);
void GetLocalTime(LPSYSTEMTIME local);
// The zone's rules for the current year; TIME_ZONE_ID_UNKNOWN for a zone without daylight time.
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION info);
// Milliseconds since an arbitrary start, wrapping at 2^32 like the system's.
DWORD GetTickCount();
// A 10 MHz counter.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
void Sleep(DWORD milliseconds);
}

namespace qx {

// Pins the wall clock seen by GetSystemTime, GetLocalTime and GetTimeZoneInformation;
// std::nullopt returns to the host clock.
void SetClockForTests(std::optional<std::chrono::system_clock::time_point> now);
std::chrono::system_clock::time_point WallClockNow();

// The UTC calendar date and time of a moment, to the millisecond.
SYSTEMTIME UtcSystemTime(std::chrono::system_clock::time_point moment);

} // namespace qx
