#pragma once
// Words of a window's class that a program may change: the class icon.
#include "platform/window/winuser.h"

inline constexpr int GCLP_HICON = -14;

extern "C" {
// GCLP_HICON only: the icon every window of the class shows; the previous value is
// returned. 0 with ERROR_INVALID_PARAMETER for any other index.
ULONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value);
ULONG_PTR GetClassLongPtrW(HWND window, int index);
}
