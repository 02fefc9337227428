/*
 * Formats a UTC time and a time zone as PJL lines, doing the local time in minutes of the day.
 */
#include "engine/encap/pjl_clock.h"

#include <cstdio>

namespace qx::encap {

std::string PjlDateTimeLines(const SYSTEMTIME& utc, const TIME_ZONE_INFORMATION& zone, DWORD zoneState)
{
    constexpr int kMinutesPerDay = 1440;
    const int daylight = zoneState == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : 0;
    int local = utc.wHour * 60 + utc.wMinute - zone.Bias - daylight;
    // Brings the minutes back into 0 to 1439: 00:30 with a bias of 60 gives -30, which becomes
    // 1410, or 23:30.
    local = ((local % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
    const char sign = zone.Bias <= 0 ? '+' : '-';
    const int offset = zone.Bias <= 0 ? -zone.Bias : zone.Bias;
    char text[128];
    std::snprintf(text, sizeof text, "@PJL SET DATE=%02d-%02d-%02d\n@PJL SET TIME=(GMT%c%02d:%02d)%02d:%02d:%02d\n",
                  utc.wDay, utc.wMonth, utc.wYear, sign, offset / 60, offset % 60, local / 60, local % 60,
                  utc.wSecond);
    return text;
}

} // namespace qx::encap
