/*
 * Checks the clock lines against fixed times in zones on both sides of GMT, with and without
 * daylight time.
 */
#include "engine/encap/pjl_clock.h"

#include <gtest/gtest.h>


namespace {

using qx::encap::PjlDateTimeLines;

TEST(PjlClock, DateAndTimeLinesInTheZone)
{
    struct Case {
        WORD hour, minute;
        LONG bias, daylightBias;
        DWORD state;
        const char* expected;
    };
    // The last case passes midnight: 23:45 is 1425 minutes, plus 120 and 60 is 1605, less 1440 is
    // 165, or 02:45. The printed offset stays at +02:00, since daylight time moves only the clock.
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

} // namespace
