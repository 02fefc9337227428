// The fall-back directories of temporary files and the dialog that asks the user for one.
#include "engine/winnt/temp_dirs.h"

#include <algorithm>
#include <sys/stat.h>

#include "common/c32/csdisk.h"
#include "common/c32/csmodule.h"
#include "common/c32/csosinfo.h"
#include "common/c32/percis.h"
#include "engine/engine_log.h"
#include "platform/spool/winspool.h"
#include "platform/store/registry.h"
#include "platform/win/code_page.h"
#include "platform/win/environment.h"
#include "platform/win/identity.h"
#include "platform/win/wide_string.h"

namespace qx::engine {
namespace {

constexpr DWORD kPathChars = 260;
constexpr int kDialogMissing = -16;
constexpr WCHAR kAlternateValue[] = u"AlternateSpoolDirectory";

std::u16string FromBuffer(const WCHAR* buffer)
{
    return std::u16string(qx::View(buffer));
}

std::u16string SystemTempDirectory()
{
    WCHAR buffer[kPathChars] = {};
    return CSGetTempPath(buffer, kPathChars) != 0 ? FromBuffer(buffer) : std::u16string();
}

std::u16string SpoolerDirectory()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers", 0, KEY_READ,
                      &key) == ERROR_SUCCESS) {
        WCHAR buffer[kPathChars] = {};
        // One character of the zeroed buffer is held back, so the text stays terminated even when
        // the stored value has no terminator: 518 of the 520 bytes are offered.
        DWORD size = sizeof(buffer) - sizeof(WCHAR);
        DWORD type = 0;
        const LONG status = RegQueryValueExW(key, u"DefaultSpoolDirectory", nullptr, &type,
                                             reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(key);
        // A missing, empty or differently typed value falls through to the driver directory.
        if (status == ERROR_SUCCESS && type == REG_SZ && buffer[0] != u'\0')
            return FromBuffer(buffer);
    }
    WCHAR drivers[kPathChars] = {};
    DWORD needed = 0;
    // Level 1 returns the path itself as text, so the buffer can be read as a string.
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(drivers),
                                    sizeof(drivers) - sizeof(WCHAR), &needed))
        return {};
    // The spooler's directory lies beside the drivers': "...\drivers\..." becomes "...\printers".
    std::u16string path = FromBuffer(drivers);
    // The search runs on a lower-case copy and the cut on the original, which keeps its case. The
    // last match counts, since a parent directory may also contain the word.
    const size_t at = qx::ToLower(path).rfind(u"drivers");
    if (at == std::u16string::npos)
        return {};
    return path.substr(0, at) + u"printers";
}

std::u16string TerminalServerProfileDirectory()
{
    if (!CSIsVersionNTTerminalServer())
        return {};
    WCHAR profile[kPathChars] = {};
    // Zero means the variable is unset or empty; a length of 260 or more means it did not fit and
    // the buffer cannot be used.
    const DWORD length = GetEnvironmentVariableW(u"USERPROFILE", profile, kPathChars);
    if (length == 0 || length >= kPathChars)
        return {};
    std::u16string path = FromBuffer(profile);
    // A path of three characters or fewer, such as "C:\", has no last part to replace. Otherwise
    // the last part gives way to the current user's name, so "C:\Profiles\abc" for user xyz
    // becomes "C:\Profiles\xyz". If the name cannot be had, the path stays as it is.
    if (path.size() > 3) {
        WCHAR user[kPathChars] = {};
        DWORD size = kPathChars;
        const size_t cut = path.find_last_of(u"\\/");
        if (cut != std::u16string::npos && GetUserNameW(user, &size))
            path = path.substr(0, cut + 1) + FromBuffer(user);
    }
    return path;
}

} // namespace

// Empty when the store cannot be opened or holds no value, which callers take as no choice made.
std::u16string AlternateSpoolDirectory()
{
    PerPrinterErr error = PerPrinterOK;
    PerUserMachine store(error);
    WCHAR buffer[kPathChars] = {};
    if (error != PerPrinterOK || store.RetrieveStr(kAlternateValue, buffer, kPathChars) != PerPrinterOK)
        return {};
    return FromBuffer(buffer);
}

void StoreAlternateSpoolDirectory(const std::u16string& directory)
{
    PerPrinterErr error = PerPrinterOK;
    PerUserMachine store(error);
    if (error == PerPrinterOK)
        store.StoreStr(kAlternateValue, directory.c_str());
}

std::vector<std::u16string> TempDirectoryChain()
{
    std::vector<std::u16string> chain = {SystemTempDirectory(), SpoolerDirectory(), TerminalServerProfileDirectory(),
                                         AlternateSpoolDirectory()};
    // A source that gave nothing is dropped here. Left in, an empty entry would be tried as a
    // directory and lead to a bare file name without a path.
    std::erase_if(chain, [](const std::u16string& directory) { return directory.empty(); });
    return chain;
}

std::u16string LargestDiskRoot()
{
    WCHAR buffer[kPathChars] = {};
    return CSGetMaxFreeSpaceHardDisk(buffer, kPathChars) ? FromBuffer(buffer) : std::u16string();
}

// Backslashes become slashes for mkdir, and a new directory is open to its owner alone. The result
// is ignored because an existing directory also makes mkdir fail; a directory that is really
// missing shows up when a file is created in it.
void EnsureDirectory(LPCWSTR directory)
{
    std::string path = qx::Utf16ToUtf8(qx::View(directory));
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty())
        ::mkdir(path.c_str(), 0700);
}

DWORD FreeBytes(LPCWSTR path)
{
    // The disk call counts in kilobytes, so the product is formed in 64 bits. 4194304 KB is
    // exactly 2^32 bytes, which would wrap to 0 in a DWORD; it is capped at 0xFFFFFFFF instead.
    const uint64_t bytes = uint64_t{CSGetFreeDiskSpace(path)} * 1024;
    return static_cast<DWORD>(std::min<uint64_t>(bytes, 0xFFFFFFFF));
}

// The library is loaded for this one call and freed before returning. A missing library or entry
// point is logged and gives -16; otherwise the dialog's own answer is passed through unchanged.
int AskForSpoolDirectory(DWORD kilobytesNeeded, LPWSTR currentName)
{
    using Dialog = int (*)(HWND, DWORD, WCHAR*);
    HMODULE monitor = nullptr;
    FARPROC entry = nullptr;
    if (CSLoadLibrary(u"QELTAMON", &monitor) < 0)
        return LogError(kDialogMissing, u"tempfile", __LINE__);
    int answer = kDialogMissing;
    if (CSGetProcAddress(monitor, "DO_SSDialog", &entry) == 0 && entry != nullptr)
        answer = reinterpret_cast<Dialog>(entry)(nullptr, kilobytesNeeded, currentName);
    else
        LogError(kDialogMissing, u"tempfile", __LINE__);
    CSFreeLibrary(monitor);
    return answer;
}

} // namespace qx::engine
