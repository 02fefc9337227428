/*
 * Computes two date numbers and reads the date of a module's file. DayNumber uses the plain
 * 365-day count of DayOfYear, while DateCode adds the leap day through CalendarDayOfYear, so the
 * two differ after February of a leap year. ModuleFileDate supplies a date that can be passed to
 * DateCode as the library date.
 */
#include "engine/encap/date_code.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <chrono>

#include "platform/module/module.h"
#include "platform/win/code_page.h"

namespace qx::encap {
namespace {

constexpr int kFirstYear = 1994;
constexpr int kDaysPerYear = 365;
constexpr std::array<int, 12> kDaysBeforeMonth = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

int DayOfYear(const SYSTEMTIME& date)
{
    // A month outside 1 to 12 counts as January, which keeps the table index in range.
    const int month = date.wMonth >= 1 && date.wMonth <= 12 ? date.wMonth : 1;
    return kDaysBeforeMonth[month - 1] + date.wDay;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The day of the year as the calendar counts it: 29 February is day 60 and 31 December of a
// leap year day 366.
int CalendarDayOfYear(const SYSTEMTIME& date)
{
    const bool afterLeapDay = date.wMonth > 2 && date.wMonth <= 12 && IsLeapYear(date.wYear);
    return DayOfYear(date) + (afterLeapDay ? 1 : 0);
}

// Days are not compared, so a later day of the same month does not count as later.
bool LaterMonth(const SYSTEMTIME& candidate, const SYSTEMTIME& today)
{
    return candidate.wYear > today.wYear || (candidate.wYear == today.wYear && candidate.wMonth > today.wMonth);
}

} // namespace

uint16_t DayNumber(const SYSTEMTIME& utc)
{
    if (utc.wYear < kFirstYear)
        return 0;
    // 14 December 2026 gives 32 * 365 + 348 = 12028; the cast wraps 65536 to 0.
    return static_cast<uint16_t>((utc.wYear - kFirstYear) * kDaysPerYear + DayOfYear(utc));
}

uint32_t DateCode(const SYSTEMTIME& today, const std::optional<SYSTEMTIME>& libraryDate)
{
    const SYSTEMTIME& date = libraryDate && LaterMonth(*libraryDate, today) ? *libraryDate : today;
    return static_cast<uint32_t>(date.wYear % 100) * 1000 + static_cast<uint32_t>(CalendarDayOfYear(date));
}

std::optional<SYSTEMTIME> ModuleFileDate(HMODULE module)
{
    WCHAR path[4096];
    const DWORD length = GetModuleFileNameW(module, path, static_cast<DWORD>(std::size(path)));
    // A length equal to the buffer size means the path was cut off, so it is not used.
    if (length == 0 || length >= std::size(path))
        return std::nullopt;
    struct statx info {};
    const std::string file = qx::Utf16ToUtf8({path, length});
    if (statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return std::nullopt;
    // The mask tells which times the file system really filled in; the creation time is optional.
    const statx_timestamp& stamp = (info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime : info.stx_mtime;
    return qx::UtcSystemTime(std::chrono::system_clock::time_point(std::chrono::seconds(stamp.tv_sec)));
}

} // namespace qx::encap
