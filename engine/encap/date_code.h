#pragma once
// Date numbers the printer language knows: a day count from 1994, which counts every year as
// 365 days long, and a yyddd date code.
#include <cstdint>
#include <optional>

#include "platform/win/system_time.h"

namespace qx::encap {

// (year - 1994) * 365 + day of year, kept to 16 bits; 0 before 1994.
uint16_t DayNumber(const SYSTEMTIME& utc);

// (year mod 100) * 1000 + day of the calendar year, of today or of the library's file date
// when that falls in a later month; each day of a leap year has a code of its own.
uint32_t DateCode(const SYSTEMTIME& today, const std::optional<SYSTEMTIME>& libraryDate);

// The creation date (UTC) of the file a module was loaded from; its last change where the
// file system keeps no creation date; none when the file cannot be read.
std::optional<SYSTEMTIME> ModuleFileDate(HMODULE module);

} // namespace qx::encap
