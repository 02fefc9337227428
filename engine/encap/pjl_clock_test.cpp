#include "engine/encap/pjl_clock.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using qx::encap::Crc16;
using qx::encap::PjlDateTimeLines;

uint16_t CrcOf(std::string_view text)
{
    return Crc16({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

TEST(PjlClock, DateAndTimeLinesInTheZone)
{
    struct Case {
        WORD hour, minute;
        LONG bias, daylightBias;
        DWORD state;
        const char* expected;
    };
    const Case cases[] = {
        {12, 0, 300, -60, TIME_ZONE_ID_STANDARD, "(GMT-05:00)07:00:09"},
        {12, 0, 300, -60, TIME_ZONE_ID_DAYLIGHT, "(GMT-05:00)08:00:09"},
        {12, 0, -60, -60, TIME_ZONE_ID_UNKNOWN, "(GMT+01:00)13:00:09"},
        {0, 30, 60, 0, TIME_ZONE_ID_STANDARD, "(GMT-01:00)23:30:09"},
        {23, 45, -120, -60, TIME_ZONE_ID_DAYLIGHT, "(GMT+02:00)02:45:09"},
    };
    for (const Case& c : cases) {
        SYSTEMTIME utc{};
        utc.wYear = 2026;
        utc.wMonth = 3;
        utc.wDay = 7;
        utc.wHour = c.hour;
        utc.wMinute = c.minute;
        utc.wSecond = 9;
        TIME_ZONE_INFORMATION zone{};
        zone.Bias = c.bias;
        zone.DaylightBias = c.daylightBias;
        EXPECT_EQ(PjlDateTimeLines(utc, zone, c.state),
                  std::string("@PJL SET DATE=07-03-2026\n@PJL SET TIME=") + c.expected + "\n");
    }
}

TEST(PjlClock, Crc16OfKnownTexts)
{
    EXPECT_EQ(CrcOf("123456789"), 0xBB3D);
    EXPECT_EQ(CrcOf("abc"), 0x9738);
    EXPECT_EQ(CrcOf(""), 0xFFFF);
}

SYSTEMTIME Date(WORD year, WORD month, WORD day)
{
    SYSTEMTIME date{};
    date.wYear = year;
    date.wMonth = month;
    date.wDay = day;
    return date;
}

TEST(PjlClock, DayNumbersCountCommonYearsFrom1994)
{
    struct Case {
        SYSTEMTIME date;
        uint16_t expected;
    };
    const Case cases[] = {
        {Date(1993, 12, 31), 0},
        {Date(1994, 1, 1), 1},
        {Date(1994, 3, 1), 31 + 28 + 1},
        {Date(1996, 3, 1), 2 * 365 + 60},  // a leap year counts as common
        {Date(2026, 12, 14), 32 * 365 + 334 + 14},
        {Date(2174, 1, 1), static_cast<uint16_t>(180 * 365 + 1)}, // kept to 16 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qx::encap::DayNumber(c.date), c.expected) << c.date.wYear << "-" << c.date.wMonth;
    }
}

TEST(PjlClock, DateCodesTakeTheLaterOfTodayAndTheLibraryDate)
{
    struct Case {
        SYSTEMTIME today;
        std::optional<SYSTEMTIME> library;
        uint32_t expected;
    };
    const Case cases[] = {
        {Date(2026, 12, 14), std::nullopt, 26348},
        {Date(2026, 12, 14), Date(2025, 12, 31), 26348},
        {Date(2026, 12, 14), Date(2027, 1, 5), 27005},
        {Date(2026, 3, 10), Date(2026, 5, 1), 26121},
        {Date(2026, 3, 10), Date(2026, 3, 30), 26069}, // same month: today
        {Date(2028, 3, 1), std::nullopt, 28059},        // day 60 of a year part divisible by 4
        {Date(2024, 2, 29), std::nullopt, 24059},
        {Date(2027, 3, 1), std::nullopt, 27060},
        {Date(2000, 3, 1), std::nullopt, 60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qx::encap::DateCode(c.today, c.library), c.expected) << c.today.wYear << "-" << c.today.wMonth;
    }
}

} // namespace
