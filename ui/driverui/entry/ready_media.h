#pragma once
// The forms assigned to the printer's trays, as its "TrayFormTable" printer data lists them.
#include <cstddef>

#include "platform/win/types.h"

// The collection holds this many form names; further distinct forms are neither counted
// nor written.
inline constexpr size_t kReadyMediaSlots = 5;
inline constexpr size_t kReadyMediaNameChars = 64;

// The number of distinct ready forms; with an output buffer (kReadyMediaSlots slots of
// kReadyMediaNameChars characters), their names. 0 when the table is missing, too large or
// not a multi-string.
DWORD ReadyMedia(HANDLE printer, WCHAR* output);
