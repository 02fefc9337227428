#pragma once
// The event log of the machine, kept in the machine database. Sources are registered
// on the local machine only; every report is one record, read back in order.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/last_error.h"
#include "platform/win/types.h"

using PSID = PVOID;

inline constexpr WORD EVENTLOG_SUCCESS = 0x0000;
inline constexpr WORD EVENTLOG_ERROR_TYPE = 0x0001;
inline constexpr WORD EVENTLOG_WARNING_TYPE = 0x0002;
inline constexpr WORD EVENTLOG_INFORMATION_TYPE = 0x0004;
inline constexpr WORD EVENTLOG_AUDIT_SUCCESS = 0x0008;
inline constexpr WORD EVENTLOG_AUDIT_FAILURE = 0x0010;

extern "C" {

// Null on failure; the last error tells why.
HANDLE RegisterEventSourceW(LPCWSTR lpUNCServerName, LPCWSTR lpSourceName);
BOOL ReportEventW(HANDLE hEventLog, WORD wType, WORD wCategory, DWORD dwEventID, PSID lpUserSid, WORD wNumStrings,
                  DWORD dwDataSize, LPCWSTR* lpStrings, LPVOID lpRawData);
BOOL DeregisterEventSource(HANDLE hEventLog);

} // extern "C"

namespace qx::store {

struct EventRecord {
    int64_t time = 0; // seconds since 1970
    std::u16string source;
    WORD type = 0;
    WORD category = 0;
    DWORD eventId = 0;
    std::vector<std::u16string> strings;
    std::vector<BYTE> data;
};

// Every record of the log, oldest first; empty when the log cannot be read.
std::vector<EventRecord> ReadEventLog();

} // namespace qx::store
