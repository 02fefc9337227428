#pragma once
// The object behind every handle of one mutex name in this process.
#include "platform/win/types.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qx {

// The lock file's name for a mutex name: letters and digits stay, every other UTF-16
// unit becomes "_" and four hex digits, so no name can leave the lock directory and no
// two names share a file. Empty when the result would be too long for a file name.
std::string LockFileName(std::u16string_view mutexName);

class NamedMutex {
public:
    // `lockFile` is an open descriptor of the lock file (owned), or -1 for an unnamed mutex or
    // one whose lock file, `fileLater`, is opened (and made) when the mutex is first taken.
    explicit NamedMutex(int lockFile, std::string fileLater = {})
        : lockFile_(lockFile), fileLater_(std::move(fileLater))
    {
    }
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // WAIT_OBJECT_0 once the calling thread owns it, WAIT_TIMEOUT, or WAIT_FAILED.
    DWORD Acquire(DWORD timeoutMs);
    // False when the calling thread does not own it.
    bool Release();

    // The process's object for `name`, made (and its lock file created when `create`)
    // on first use; null with the last error set when it cannot be had. `existed` tells
    // whether this process already had it open.
    static std::shared_ptr<NamedMutex> ForName(std::u16string_view name, bool create, bool& existed);

private:
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;
    DWORD LockFile(const Deadline& deadline);

    std::mutex mutex_;
    std::condition_variable released_;
    int lockFile_;
    std::string fileLater_;
    bool claimed_ = false;  // a thread of this process holds or is taking the lock file
    DWORD owner_ = 0;
    uint32_t recursion_ = 0;
};

} // namespace qx
