/*
 * Finds, opens and appends to the usage log according to the machine's stored settings.
 * UsageLogOpen builds the path, opens and locks the file, measures it and writes a header if it is
 * empty; the caller then holds a UsageLogFile that keeps the lock until it is destroyed. Append
 * moves size_ along with the file. The size limit is only handed on with the file: Append does not
 * compare against it.
 */
#include "engine/usage/usage_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "common/c32/percis.h"
#include "engine/engine_log.h"
#include "platform/win/code_page.h"
#include "platform/win/machine_root.h"

namespace qx::usage {
namespace {

constexpr int32_t kUsageLogUnavailable = -4;

std::u16string SettingOr(PerPUMP& store, LPCWSTR name, std::u16string_view fallback)
{
    const DWORD length = store.RetrieveStrLen(name);
    std::u16string value(length + 1, u'\0');
    // A missing, empty or unreadable value gives the fallback. The extra character is room for the
    // terminator, which the resize below cuts off.
    if (length == 0 || store.RetrieveStr(name, value.data(), length + 1) != PerPrinterOK) {
        return std::u16string(fallback);
    }
    value.resize(length);
    return value;
}

// A setting without text first gets the fallback written into the store. That call is made for its
// storing alone: the one-character probe is not used, and the value is read again afterwards.
std::string StoredOrDefault(PerPUMP& store, LPCWSTR name, LPCWSTR fallback)
{
    if (store.RetrieveStrLen(name) == 0) {
        WCHAR probe[1];
        store.RetrieveOrStoreStr(name, probe, 1, fallback);
    }
    return Utf16ToCp1252(SettingOr(store, name, fallback), '?', nullptr);
}

// Without a configured directory the log goes to the machine's private usage directory.
std::u16string LogDirectory(PerPUMP& store)
{
    const std::u16string configured = SettingOr(store, u"LogFileDir", u"");
    if (!configured.empty()) {
        return configured;
    }
    return Utf8ToUtf16(MachineDirectory("usage").string());
}

std::u16string JoinPath(const std::u16string& directory, std::u16string_view name)
{
    const bool separated = !directory.empty() && (directory.back() == u'/' || directory.back() == u'\\');
    return directory + (separated ? u"" : u"/") + std::u16string(name);
}

int OpenForAppend(const std::string& path)
{
    constexpr int kAppend = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW;
    // Opening and creating are separate steps, so another process may create the file in between;
    // EEXIST then leads to a second round that opens it. O_NOFOLLOW makes the open fail if the
    // path ends in a symbolic link.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (const int fd = open(path.c_str(), kAppend); fd >= 0 || errno != ENOENT) {
            return fd;
        }
        if (const int fd = open(path.c_str(), kAppend | O_CREAT | O_EXCL, 0600); fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

} // namespace

UsageLogFile::UsageLogFile(int fd, DWORD size, DWORD limit, bool wasEmpty, std::u16string directory)
    : fd_(fd), size_(size), limit_(limit), wasEmpty_(wasEmpty), directory_(std::move(directory))
{
}

UsageLogFile::~UsageLogFile()
{
    // Closing the descriptor also drops the lock taken in UsageLogOpen.
    close(fd_);
}

bool UsageLogFile::Append(std::span<const BYTE> bytes)
{
    // One write may take only part of the bytes, so the starting size is kept for cutting the file
    // back on failure.
    const DWORD start = size_;
    while (!bytes.empty()) {
        const ssize_t written = write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A cut record would spoil every record after it.
            size_ = ftruncate(fd_, start) == 0 ? start : size_;
            return false;
        }
        size_ += static_cast<DWORD>(written);
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return true;
}

DWORD UsageLogLimit(std::u16string_view text)
{
    const std::string narrow(text.begin(), text.end());
    DWORD value = 0;
    // Text that does not start with a digit, or a number too large for DWORD, leaves value at 0
    // and so gives the default; "100" is raised to 4096.
    std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    if (value == 0) {
        return kDefaultLogSize;
    }
    return std::max(value, kMinimumLogSize);
}

std::unique_ptr<UsageLogFile> UsageLogOpen(std::u16string_view driverName)
{
    PerPrinterErr error = PerPrinterOK;
    PerPUMP store(error);
    if (error != PerPrinterOK) {
        return nullptr;
    }
    std::u16string directory = LogDirectory(store);
    const std::u16string path = JoinPath(directory, SettingOr(store, u"LogFileName", u"QELTAFRC.log"));
    if (path.size() > kMaxLogPath) {
        return nullptr;
    }
    const DWORD limit = UsageLogLimit(SettingOr(store, u"LogFileSize", u""));
    const int fd = OpenForAppend(Utf16ToUtf8(path));
    if (fd < 0) {
        // Printing goes on without the log; the log's absence is recorded once per page.
        qx::engine::LogError(kUsageLogUnavailable, u"usage_log", __LINE__);
        return nullptr;
    }
    // Held for the whole append so records of concurrent jobs never interleave.
    flock(fd, LOCK_EX);
    // The size has to be read under the lock: two jobs could otherwise both find the file empty
    // and both write a header.
    const off_t end = lseek(fd, 0, SEEK_END);
    auto file = std::make_unique<UsageLogFile>(fd, static_cast<DWORD>(std::max<off_t>(end, 0)), limit, end == 0,
                                               std::move(directory));
    if (end < 0) {
        return nullptr;
    }
    if (file->WasEmpty()) {
        const std::string magic = StoredOrDefault(store, u"LogMagicString", u"NoMagicString");
        const std::string email = StoredOrDefault(store, u"LogUserEmail", u"NoEmail");
        // When the header fails, Append tries to cut the file back to empty, so that the next open
        // can write it again.
        if (!file->Append(UsageFileHeader(Utf16ToCp1252(driverName, '?', nullptr), magic, email))) {
            return nullptr;
        }
    }
    return file;
}

} // namespace qx::usage
