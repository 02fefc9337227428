#include "engine/encap/date_code.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/module/module.h"

namespace {

using qx::encap::DateCode;
using qx::encap::DayNumber;

SYSTEMTIME Date(WORD year, WORD month, WORD day)
{
    SYSTEMTIME date{};
    date.wYear = year;
    date.wMonth = month;
    date.wDay = day;
    return date;
}

TEST(DateCode, DayNumberCountsYearsOf365DaysFrom1994)
{
    struct Case {
        SYSTEMTIME date;
        uint16_t expected;
    };
    const Case cases[] = {
        {Date(1980, 6, 1), 0},
        {Date(1993, 12, 31), 0},
        {Date(1994, 1, 1), 1},
        {Date(1994, 12, 31), 365},
        {Date(1995, 1, 1), 366},
        {Date(2024, 2, 29), 10950 + 60}, // a leap day counts as 1 March
        {Date(2024, 3, 1), 10950 + 60},
        {Date(2026, 12, 14), 11680 + 348},
        {Date(2173, 7, 19), 65535}, // the last day that fits in 16 bits
        {Date(2173, 7, 20), 0},     // wraps
        {Date(2174, 1, 1), 165},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayNumber(c.date), c.expected) << c.date.wYear << "-" << c.date.wMonth << "-" << c.date.wDay;
}

TEST(DateCode, YearDigitsAndDayOfTodayOrOfALaterLibraryMonth)
{
    struct Case {
        SYSTEMTIME today;
        std::optional<SYSTEMTIME> library;
        uint32_t expected;
    };
    const Case cases[] = {
        {Date(2026, 12, 14), std::nullopt, 26348},
        {Date(1993, 1, 5), std::nullopt, 93005},
        {Date(2025, 3, 1), std::nullopt, 25060},
        // Leap years: the three days around the leap day keep codes of their own.
        {Date(2024, 2, 28), std::nullopt, 24059},
        {Date(2024, 2, 29), std::nullopt, 24060},
        {Date(2024, 3, 1), std::nullopt, 24061},
        {Date(1996, 3, 1), std::nullopt, 96061},
        {Date(2024, 12, 31), std::nullopt, 24366},
        {Date(2000, 3, 1), std::nullopt, 61},
        {Date(2100, 3, 1), std::nullopt, 60},
        // The library's file date counts when it is a later year or a later month.
        {Date(2026, 12, 14), Date(2027, 1, 5), 27005},
        {Date(2026, 3, 10), Date(2026, 5, 2), 26122},
        {Date(2026, 3, 10), Date(2028, 3, 1), 28061},
        // A later day of the same month, or an earlier date, leaves today.
        {Date(2026, 5, 1), Date(2026, 5, 20), 26121},
        {Date(2026, 5, 1), Date(2025, 12, 31), 26121},
        {Date(2026, 5, 1), Date(2026, 4, 30), 26121},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateCode(c.today, c.library), c.expected)
            << c.today.wYear << "-" << c.today.wMonth << "-" << c.today.wDay;
}

TEST(DateCode, AModuleIsDatedByItsFile)
{
    const std::optional<SYSTEMTIME> made = qx::encap::ModuleFileDate(GetModuleHandleW(nullptr));
    ASSERT_TRUE(made.has_value());
    EXPECT_GE(made->wYear, 2026);
    EXPECT_GE(made->wMonth, 1);
    EXPECT_LE(made->wMonth, 12);
    EXPECT_FALSE(qx::encap::ModuleFileDate(reinterpret_cast<HMODULE>(uintptr_t{16})).has_value());
}

} // namespace
