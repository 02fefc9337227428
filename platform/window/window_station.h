#pragma once
// The process's window station: whether a person can see and answer its windows. A service
// or spooler process without a user gets a station that is not visible.
#include "platform/win/types.h"

using HWINSTA = HANDLE;

inline constexpr int UOI_FLAGS = 1;
inline constexpr DWORD WSF_VISIBLE = 0x0001;

struct USEROBJECTFLAGS {
    BOOL fInherit;
    BOOL fReserved;
    DWORD dwFlags;
};

HWINSTA GetProcessWindowStation();
// Only UOI_FLAGS is known; `needed` receives the size of the answer.
BOOL GetUserObjectInformationW(HANDLE object, int index, PVOID info, DWORD length, LPDWORD needed);
