#pragma once
// The PJL date and time lines and the CRC that identifies an application in the usage line.
#include <cstdint>
#include <span>
#include <string>

#include "platform/win/system_time.h"

namespace qx::encap {

// "@PJL SET DATE=dd-mm-yyyy\n@PJL SET TIME=(GMT+hh:mm)hh:mm:ss\n" for the UTC time and zone;
// the daylight bias counts only when the zone is in daylight time.
std::string PjlDateTimeLines(const SYSTEMTIME& utc, const TIME_ZONE_INFORMATION& zone, DWORD zoneState);

// CRC-16 with the reflected polynomial 0xA001, initial 0; 0 and the empty input give 0xFFFF.
uint16_t Crc16(std::span<const uint8_t> bytes);

} // namespace qx::encap
