#pragma once
// The PJL date and time lines.
#include <string>

#include "platform/win/system_time.h"

namespace qx::encap {

// "@PJL SET DATE=dd-mm-yyyy\n@PJL SET TIME=(GMT+hh:mm)hh:mm:ss\n" for the UTC time and zone;
// the daylight bias counts only when the zone is in daylight time.
std::string PjlDateTimeLines(const SYSTEMTIME& utc, const TIME_ZONE_INFORMATION& zone, DWORD zoneState);

} // namespace qx::encap
