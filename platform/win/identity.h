#pragma once
// The machine's and the user's names; the machine is $QX_COMPUTER_NAME when set, else the host. `size` is in characters (W) or bytes (A). On
// success it receives the length without the terminator (computer name) or with it
// (user name), as the system does; when the buffer is too small the call fails with
// ERROR_BUFFER_OVERFLOW (computer name) or ERROR_INSUFFICIENT_BUFFER (user name) and
// `size` receives the length needed including the terminator.
#include "platform/win/types.h"

extern "C" {
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
BOOL GetUserNameA(LPSTR buffer, LPDWORD size);
}
