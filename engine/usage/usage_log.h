#pragma once
// The usage log: when switched on per machine, one record per printed page is appended to a
// log file that grows up to a configured size.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/usage/usage_record.h"
#include "platform/win/types.h"

struct DeviceContext;

namespace qx::usage {

inline constexpr DWORD kDefaultLogSize = 0x3C000;
inline constexpr DWORD kMinimumLogSize = 4096;
// Longest joined log path, in characters.
inline constexpr size_t kMaxLogPath = 259;

// The log file, opened for appending and held exclusively until destroyed.
class UsageLogFile {
public:
    UsageLogFile(int fd, DWORD size, DWORD limit, bool wasEmpty, std::u16string directory);
    ~UsageLogFile();
    UsageLogFile(const UsageLogFile&) = delete;
    UsageLogFile& operator=(const UsageLogFile&) = delete;

    DWORD Size() const { return size_; }
    DWORD Limit() const { return limit_; }
    bool WasEmpty() const { return wasEmpty_; }
    const std::u16string& Directory() const { return directory_; }
    // Writes all bytes at the end of the file; false when they could not all be written.
    bool Append(std::span<const BYTE> bytes);

private:
    int fd_;
    DWORD size_;
    DWORD limit_;
    bool wasEmpty_;
    std::u16string directory_;
};

// The size limit the "LogFileSize" text gives.
DWORD UsageLogLimit(std::u16string_view text);

// Opens (or creates) the log file named by the settings and writes the header into an empty
// one. Nothing when the file cannot be opened or its path is too long.
std::unique_ptr<UsageLogFile> UsageLogOpen(std::u16string_view driverName);

} // namespace qx::usage

// Appends the page's record; `counts` only for a counted page. 1 when a record was built.
int UsageLogWriteJob(DeviceContext* dc, bool firstPage, const qx::usage::UsageDotCounts* counts);
