#pragma once
// The system's version information. This platform answers as Windows 2000 (NT 5.0); a test
// can make it answer as another system to reach the code written for one.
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
// FALSE (ERROR_INVALID_PARAMETER) unless dwOSVersionInfoSize is the record's size.
BOOL GetVersionExA(OSVERSIONINFOA* info);
}

namespace qx {

struct SystemVersion {
    DWORD platform = VER_PLATFORM_WIN32_NT;
    DWORD major = 5;
    DWORD minor = 0;
    DWORD build = 2195;
};

// The version GetVersionExA answers in this process from now on.
void SetSystemVersionForTests(const SystemVersion& version);

} // namespace qx
