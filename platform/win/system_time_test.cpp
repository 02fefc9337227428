/*
 * Checks the calendar, time zone and counter calls against known moments. The fixture sets TZ and
 * pins the wall clock, so the zone tests give the same answer on whatever day they run, and its
 * teardown restores both because they belong to the whole process. The counter test uses no
 * fixture, since it measures a real sleep.
 */
#include "platform/win/system_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace std::chrono;

sys_time<milliseconds> Utc(int year, unsigned month, unsigned day, int hour, int minute = 0, int ms = 0)
{
    return sys_days(std::chrono::year(year) / month / day) + hours(hour) + minutes(minute) + milliseconds(ms);
}

// Pins the zone (TZ) and the wall clock for one test and puts both back afterwards.
class PinnedTime : public ::testing::Test {
protected:
    void Pin(const char* zone, sys_time<milliseconds> now)
    {
        // The C library quietly falls back to UTC for a zone it cannot find, which would show up
        // only as puzzling wrong offsets.
        ASSERT_TRUE(std::filesystem::exists(std::string("/usr/share/zoneinfo/") + zone))
            << "the host's zone database (package tzdata) is needed";
        setenv("TZ", zone, 1);
        qx::SetClockForTests(time_point_cast<system_clock::duration>(now));
    }
    void SetUp() override
    {
        if (const char* tz = std::getenv("TZ"))
            savedTz_ = tz;
    }
    void TearDown() override
    {
        qx::SetClockForTests(std::nullopt);
        if (savedTz_)
            setenv("TZ", savedTz_->c_str(), 1);
        else
            unsetenv("TZ");
    }

private:
    // Empty when TZ was not set at all, so that TearDown removes it instead of leaving an empty
    // value.
    std::optional<std::string> savedTz_;
};

// The parts of a yearly rule that differ between zones: dayOfWeek 0 is Sunday, and week 5 means
// the last one in the month.
struct Rule {
    WORD month, dayOfWeek, week, hour;
};

void ExpectRule(const SYSTEMTIME& actual, Rule expected)
{
    // Year 0 marks a rule that recurs each year, in which wDay holds the week and not a date.
    EXPECT_EQ(actual.wYear, 0);
    EXPECT_EQ(actual.wMonth, expected.month);
    EXPECT_EQ(actual.wDayOfWeek, expected.dayOfWeek);
    EXPECT_EQ(actual.wDay, expected.week);
    EXPECT_EQ(actual.wHour, expected.hour);
    EXPECT_EQ(actual.wMinute, 0);
}

TEST_F(PinnedTime, ZoneWithDaylightTimeGivesItsRulesAndCurrentState)
{
    // Bias is UTC minus local time in minutes, so Berlin, an hour ahead, has -60 and New York 300.
    // Each rule's hour is the wall-clock time just before the change: Berlin leaves daylight time
    // on the last Sunday of October at 3, as {10, 0, 5, 3}. Sydney has daylight time in January,
    // so its rules fall the other way round in the year.
    const struct {
        const char* zone;
        sys_time<milliseconds> now;
        DWORD id;
        LONG bias;
        std::u16string standardName, daylightName;
        Rule standard, daylight;
    } cases[] = {
        {"Europe/Berlin", Utc(2024, 7, 15, 12), TIME_ZONE_ID_DAYLIGHT, -60, u"CET", u"CEST", {10, 0, 5, 3}, {3, 0, 5, 2}},
        {"Europe/Berlin", Utc(2024, 1, 15, 12), TIME_ZONE_ID_STANDARD, -60, u"CET", u"CEST", {10, 0, 5, 3}, {3, 0, 5, 2}},
        {"America/New_York", Utc(2024, 1, 15, 12), TIME_ZONE_ID_STANDARD, 300, u"EST", u"EDT", {11, 0, 1, 2}, {3, 0, 2, 2}},
        {"Australia/Sydney", Utc(2024, 1, 15, 12), TIME_ZONE_ID_DAYLIGHT, -600, u"AEST", u"AEDT", {4, 0, 1, 3}, {10, 0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        Pin(c.zone, c.now);
        TIME_ZONE_INFORMATION info;
        EXPECT_EQ(GetTimeZoneInformation(&info), c.id);
        EXPECT_EQ(info.Bias, c.bias);
        EXPECT_EQ(info.StandardBias, 0);
        // Added to Bias while daylight time is in force: Berlin's -60 and -60 make -120, two hours
        // ahead of UTC.
        EXPECT_EQ(info.DaylightBias, -60);
        EXPECT_EQ(std::u16string(info.StandardName), c.standardName);
        EXPECT_EQ(std::u16string(info.DaylightName), c.daylightName);
        ExpectRule(info.StandardDate, c.standard);
        ExpectRule(info.DaylightDate, c.daylight);
    }
}

TEST_F(PinnedTime, ZoneWithoutDaylightTimeIsUnknown)
{
    Pin("Asia/Tokyo", Utc(2024, 7, 15, 12));
    TIME_ZONE_INFORMATION info;
    EXPECT_EQ(GetTimeZoneInformation(&info), TIME_ZONE_ID_UNKNOWN);
    EXPECT_EQ(info.Bias, -540);
    EXPECT_EQ(info.DaylightBias, 0);
    // Month 0 says that there is no rule.
    EXPECT_EQ(info.StandardDate.wMonth, 0);
    EXPECT_EQ(info.DaylightDate.wMonth, 0);
}

TEST_F(PinnedTime, SystemAndLocalTimeFollowThePinnedClock)
{
    // A Monday, half an hour before midnight UTC, so that the local date, weekday and hour all
    // differ from the UTC ones.
    Pin("Europe/Berlin", Utc(2024, 7, 15, 23, 30, 250));
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    EXPECT_EQ(utc.wYear, 2024);
    EXPECT_EQ(utc.wMonth, 7);
    EXPECT_EQ(utc.wDay, 15);
    EXPECT_EQ(utc.wDayOfWeek, 1);
    EXPECT_EQ(utc.wHour, 23);
    EXPECT_EQ(utc.wMinute, 30);
    EXPECT_EQ(utc.wMilliseconds, 250);

    SYSTEMTIME local;
    GetLocalTime(&local);
    EXPECT_EQ(local.wDay, 16);  // two hours ahead crosses midnight
    EXPECT_EQ(local.wDayOfWeek, 2);
    EXPECT_EQ(local.wHour, 1);
    EXPECT_EQ(local.wMinute, 30);
    EXPECT_EQ(local.wMilliseconds, 250);
}

TEST(Counters, PerformanceCounterRunsAtItsStatedFrequency)
{
    LARGE_INTEGER frequency;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 10'000'000);
    LARGE_INTEGER before, after;
    const DWORD tickBefore = GetTickCount();
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    Sleep(20);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    // 20 * 10'000'000 / 1000 = 200'000 counts at least; a sleep may last longer, so there is no
    // upper bound.
    EXPECT_GE(after.QuadPart - before.QuadPart, 20 * frequency.QuadPart / 1000);
    // Unsigned subtraction gives the right distance even if the tick count wraps in between.
    EXPECT_GE(GetTickCount() - tickBefore, 20u);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

} // namespace
