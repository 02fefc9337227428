#pragma once
// The names of this computer and of the user the process runs for.
#include "platform/win/types.h"

extern "C" {
// `bytes` is the buffer's size in bytes. Non-zero on success; a name that does not fit
// fails and leaves an empty string.
BOOL CSGetComputerName(LPWSTR buffer, DWORD bytes);
BOOL CSGetDefaultUserName(LPWSTR buffer, DWORD bytes);
// The same with the size in characters.
BOOL CSGetUserName(LPWSTR buffer, DWORD characters);
}
