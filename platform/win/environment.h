#pragma once
// The process's environment as the system sees it. Names compare without regard to case.
// Changes stay inside this process's table: they never rewrite the host environment, so
// a driver that rewrites "Path" cannot change how the host finds programs.
#include "platform/win/types.h"

extern "C" {
// Without a buffer large enough: the size needed including the terminator. Otherwise the
// length copied without it. 0 with ERROR_ENVVAR_NOT_FOUND when the variable is not set.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
// A null value removes the variable.
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
}
