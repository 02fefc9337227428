/*
 * Reports a system version kept in one process-wide object; the setter and GetVersionExA take the
 * same mutex, so a reader never sees the fields of two versions mixed.
 */
#include "platform/win/os_version.h"

#include "platform/win/last_error.h"

#include <mutex>

namespace qx {
namespace {

struct Reported {
    std::mutex mutex;
    SystemVersion version;
};

Reported& TheVersion()
{
    static Reported reported;
    return reported;
}

} // namespace

void SetSystemVersionForTests(const SystemVersion& version)
{
    Reported& reported = TheVersion();
    std::lock_guard lock(reported.mutex);
    reported.version = version;
}

} // namespace qx

extern "C" BOOL GetVersionExA(OSVERSIONINFOA* info)
{
    // Checked before anything is written, so a refused structure keeps its contents.
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    qx::Reported& reported = qx::TheVersion();
    std::lock_guard lock(reported.mutex);
    *info = {};
    // The clearing above also zeroed the size, so it is put back; szCSDVersion stays empty.
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    info->dwMajorVersion = reported.version.major;
    info->dwMinorVersion = reported.version.minor;
    info->dwBuildNumber = reported.version.build;
    info->dwPlatformId = reported.version.platform;
    return TRUE;
}
