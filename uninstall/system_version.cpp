/*
 * Answers both questions from the platform and major version that Windows reports, asked anew on
 * each call.
 */
#include "uninstall/system_version.h"

#include "platform/win/os_version.h"

namespace vaskorin {
namespace {

OSVERSIONINFOA Version()
{
    OSVERSIONINFOA info {};
    // GetVersionExA needs the structure's size filled in before the call, or it fails.
    info.dwOSVersionInfoSize = sizeof(info);
    GetVersionExA(&info);
    return info;
}

} // namespace

bool IsNineXFamily() { return Version().dwPlatformId == VER_PLATFORM_WIN32_WINDOWS; }

bool IsNtFiveOrLater()
{
    const OSVERSIONINFOA info = Version();
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion >= 5;
}

} // namespace vaskorin
