#pragma once
// The PJL date and time lines and the CRC that identifies an application in the usage line.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/win/system_time.h"

namespace qx::encap {

// "@PJL SET DATE=dd-mm-yyyy\n@PJL SET TIME=(GMT+hh:mm)hh:mm:ss\n" for the UTC time and zone;
// the daylight bias counts only when the zone is in daylight time.
std::string PjlDateTimeLines(const SYSTEMTIME& utc, const TIME_ZONE_INFORMATION& zone, DWORD zoneState);

// CRC-16 with the reflected polynomial 0xA001, initial 0; 0 and the empty input give 0xFFFF.
uint16_t Crc16(std::span<const uint8_t> bytes);

// Days since 1 January 1994 counting every year as 365 days, to 16 bits; 0 before 1994.
uint16_t DayNumber(const SYSTEMTIME& utc);

// (year mod 100) x 1000 + day of the year (months of a common year) of `today`, or of
// `libraryDate` when that lies in a later year or a later month of the same year. Day 60 of a
// year part that is a non-zero multiple of 4 counts as day 59.
uint32_t DateCode(const SYSTEMTIME& today, const std::optional<SYSTEMTIME>& libraryDate);

} // namespace qx::encap
