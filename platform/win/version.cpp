/*
 * Answers GetVersionExA from one process-wide version, which a test can replace; the lock is held
 * just long enough to copy the record in or out.
 */
#include "platform/win/version.h"

#include <mutex>

#include "platform/win/last_error.h"

namespace qx {
namespace {

std::mutex g_lock;
SystemVersion g_version;

SystemVersion Current()
{
    std::lock_guard guard(g_lock);
    return g_version;
}

} // namespace

void SetSystemVersionForTests(const SystemVersion& version)
{
    std::lock_guard guard(g_lock);
    g_version = version;
}

} // namespace qx

BOOL GetVersionExA(OSVERSIONINFOA* info)
{
    // Checked before anything is written, so a refused record keeps its contents.
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const qx::SystemVersion version = qx::Current();
    *info = {sizeof(OSVERSIONINFOA), version.major, version.minor, version.build, version.platform, {}};
    return TRUE;
}
