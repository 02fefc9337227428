#include "engine/encap/pjl_clock.h"

#include <cstdio>

namespace qx::encap {

std::string PjlDateTimeLines(const SYSTEMTIME& utc, const TIME_ZONE_INFORMATION& zone, DWORD zoneState)
{
    constexpr int kMinutesPerDay = 1440;
    const int daylight = zoneState == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : 0;
    int local = utc.wHour * 60 + utc.wMinute - zone.Bias - daylight;
    local = ((local % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
    const char sign = zone.Bias <= 0 ? '+' : '-';
    const int offset = zone.Bias <= 0 ? -zone.Bias : zone.Bias;
    char text[128];
    std::snprintf(text, sizeof text, "@PJL SET DATE=%02d-%02d-%02d\n@PJL SET TIME=(GMT%c%02d:%02d)%02d:%02d:%02d\n",
                  utc.wDay, utc.wMonth, utc.wYear, sign, offset / 60, offset % 60, local / 60, local % 60,
                  utc.wSecond);
    return text;
}

uint16_t Crc16(std::span<const uint8_t> bytes)
{
    uint16_t crc = 0;
    for (uint8_t byte : bytes) {
        for (int bit = 0; bit < 8; ++bit, byte >>= 1) {
            crc = ((crc ^ byte) & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
        }
    }
    return crc == 0 ? 0xFFFF : crc;
}

namespace {

// Day of the year with the month lengths of a common year.
uint32_t CommonDayOfYear(const SYSTEMTIME& date)
{
    static constexpr uint16_t kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const uint32_t before = date.wMonth >= 1 && date.wMonth <= 12 ? kDaysBefore[date.wMonth - 1] : 0;
    return before + date.wDay;
}

} // namespace

uint16_t DayNumber(const SYSTEMTIME& utc)
{
    if (utc.wYear < 1994) {
        return 0;
    }
    return static_cast<uint16_t>((utc.wYear - 1994u) * 365u + CommonDayOfYear(utc));
}

uint32_t DateCode(const SYSTEMTIME& today, const std::optional<SYSTEMTIME>& libraryDate)
{
    SYSTEMTIME date = today;
    if (libraryDate && (libraryDate->wYear > today.wYear ||
                        (libraryDate->wYear == today.wYear && libraryDate->wMonth > today.wMonth))) {
        date = *libraryDate;
    }
    const uint32_t year = date.wYear % 100u;
    const uint32_t day = CommonDayOfYear(date);
    const uint32_t code = year * 1000 + day;
    return year != 0 && year % 4 == 0 && day == 60 ? code - 1 : code;
}

} // namespace qx::encap
