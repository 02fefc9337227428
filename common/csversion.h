#pragma once
// The operating-system family the driver set runs on, found once per process.
#include "platform/win/types.h"

enum CSOSVersion : int32_t {
    CSOSUnknown = 0,
    CSOSWin32s = 1,
    CSOSWin9x = 2,
    CSOSWinNT = 3,
};

extern "C" CSOSVersion CSGetOSVersion();
