#pragma once
// The usage-data line of the PJL job header: which application printed, with which layout,
// on which system.
#include <string>
#include <string_view>

#include "platform/win/types.h"

struct DeviceContext;

namespace qx::encap {

// The application's name as a key may carry it: the job-name rule, so no outside name can
// add a line, a section or a value.
std::string SafeAppLogKey(std::string_view upperName);

BYTE UsageLayoutByte(WORD layout, WORD jobFlags, WORD duplex);
BYTE UsageSystemByte();

// "<row text>,jjjj,aaaa,ll,ss,04\n"; the row text ends at its first zero byte, at most 79 bytes.
std::string UsageDataLine(std::string_view rowText, WORD jobIdCrc, WORD appCrc, BYTE layout, BYTE system);

// The per-machine switch "SendUsageDataToPrinter" (stored as 1 when absent).
bool UsageDataToPrinterOn();

// The job's usage-data line after the escape row text.
std::string JobUsageDataLine(const DeviceContext& dc, std::string_view rowText);

} // namespace qx::encap
