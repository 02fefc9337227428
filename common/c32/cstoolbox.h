#pragma once
// The printer status monitor, an outside program. It counts as installed when the
// per-machine string "ToolboxExecutable" names it by an absolute path to an executable
// file; nothing stores that value by default.
#include "platform/win/types.h"

inline constexpr char16_t CSToolboxExecutableValue[] = u"ToolboxExecutable";

extern "C" {
BOOL IsToolboxInstalled();
// The program's path into `buffer` (of `characters`); FALSE, with an empty buffer, when
// the monitor is not installed or its path does not fit.
BOOL GetToolboxExecutable(LPWSTR buffer, DWORD characters);
}
