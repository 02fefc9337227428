// GetTimeZoneInformation from the host's zone database: the offsets and names come from
// localtime_r, and the daylight rules are the transitions found in the current year.
#include "platform/win/system_time.h"

#include "platform/win/code_page.h"
#include "platform/win/wide_string.h"

#include <cstring>
#include <time.h>

namespace {

constexpr time_t kDay = 24 * 60 * 60;

tm LocalFields(time_t t)
{
    tm fields{};
    localtime_r(&t, &fields);
    return fields;
}

time_t StartOfYear(int year)
{
    tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mday = 1;
    return timegm(&fields);
}

// First second in (from, to] whose daylight state differs from the state at `from`.
time_t FindChange(time_t from, time_t to)
{
    const int before = LocalFields(from).tm_isdst;
    while (to - from > 1) {
        const time_t middle = from + (to - from) / 2;
        if (LocalFields(middle).tm_isdst == before)
            from = middle;
        else
            to = middle;
    }
    return to;
}

// The first change into daylight time and the first change out of it in `year`
// (0 when there is none), found day by day and then to the second.
bool FindTransitions(int year, time_t& toDaylight, time_t& toStandard)
{
    toDaylight = toStandard = 0;
    const time_t end = StartOfYear(year + 1);
    int state = LocalFields(StartOfYear(year)).tm_isdst;
    for (time_t day = StartOfYear(year); day < end; day += kDay) {
        const int next = LocalFields(day + kDay).tm_isdst;
        if (next == state)
            continue;
        time_t& slot = next > 0 ? toDaylight : toStandard;
        if (slot == 0)
            slot = FindChange(day, day + kDay);
        state = next;
    }
    return toDaylight != 0 && toStandard != 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// A transition as the system states a yearly rule: month, weekday, week of the month
// (5 = last) and the wall-clock time in force just before the change.
SYSTEMTIME RuleOf(time_t transition)
{
    const time_t wallClock = transition + LocalFields(transition - 1).tm_gmtoff;
    tm fields{};
    gmtime_r(&wallClock, &fields);
    const int year = fields.tm_year + 1900;
    const int month = fields.tm_mon + 1;
    SYSTEMTIME rule{};
    rule.wMonth = static_cast<WORD>(month);
    rule.wDayOfWeek = static_cast<WORD>(fields.tm_wday);
    const bool lastOfMonth = fields.tm_mday + 7 > DaysInMonth(year, month);
    rule.wDay = static_cast<WORD>(lastOfMonth ? 5 : (fields.tm_mday - 1) / 7 + 1);
    rule.wHour = static_cast<WORD>(fields.tm_hour);
    rule.wMinute = static_cast<WORD>(fields.tm_min);
    rule.wSecond = static_cast<WORD>(fields.tm_sec);
    return rule;
}

void CopyName(WCHAR (&target)[32], const char* name)
{
    qx::CopyBounded(target, 32, qx::Utf8ToUtf16(name ? name : ""));
}

LONG BiasMinutes(long gmtOffsetSeconds)
{
    return static_cast<LONG>(-gmtOffsetSeconds / 60);
}

} // namespace

extern "C" DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION info)
{
    if (!info)
        return TIME_ZONE_ID_INVALID;
    tzset();
    const time_t now = std::chrono::system_clock::to_time_t(qx::WallClockNow());
    const tm current = LocalFields(now);
    std::memset(info, 0, sizeof *info);
    time_t toDaylight;
    time_t toStandard;
    if (!FindTransitions(current.tm_year + 1900, toDaylight, toStandard)) {
        info->Bias = BiasMinutes(current.tm_gmtoff);
        CopyName(info->StandardName, current.tm_zone);
        CopyName(info->DaylightName, current.tm_zone);
        return TIME_ZONE_ID_UNKNOWN;
    }
    const tm standard = LocalFields(toStandard);
    const tm daylight = LocalFields(toDaylight);
    info->Bias = BiasMinutes(standard.tm_gmtoff);
    info->DaylightBias = BiasMinutes(daylight.tm_gmtoff) - info->Bias;
    CopyName(info->StandardName, standard.tm_zone);
    CopyName(info->DaylightName, daylight.tm_zone);
    info->StandardDate = RuleOf(toStandard);
    info->DaylightDate = RuleOf(toDaylight);
    return current.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}
