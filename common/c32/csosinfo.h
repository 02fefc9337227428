#pragma once
// What the system is: always the NT family of Windows 2000 and later here. The version
// family itself (CSGetOSVersion) is the common support library's.
#include "common/csversion.h"
#include "platform/win/types.h"

// The per-machine switch that makes the library report a Terminal Server system.
inline constexpr char16_t CSTerminalServerSwitch[] = u"TerminalServer";

extern "C" {
BOOL CSIsVersionNT5();
// FALSE unless the per-machine word "TerminalServer" is non-zero.
BOOL CSIsVersionNTTerminalServer();
BOOL CSIsVersion98();
BOOL IsAsianLanguageShellPresent();
}
