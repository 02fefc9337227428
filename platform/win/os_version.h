#pragma once
// The version of the system: Windows 2000 (NT 5.0), the oldest system the driver set runs on,
// unless a test sets another, so the branches a program keeps for older systems can be reached.
#include "platform/win/types.h"

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};

extern "C" {
// dwOSVersionInfoSize must hold sizeof(OSVERSIONINFOA), else ERROR_INSUFFICIENT_BUFFER.
BOOL GetVersionExA(OSVERSIONINFOA* info);
}

namespace qx {

struct SystemVersion {
    DWORD platform = VER_PLATFORM_WIN32_NT;
    DWORD major = 5;
    DWORD minor = 0;
    DWORD build = 2195;
};

// The version GetVersionExA reports from now on in this process.
void SetSystemVersionForTests(const SystemVersion& version);

} // namespace qx
