#pragma once
// The job ID: the computer and user names of a job as 8-bit text that can stand in a
// quoted printer-language value.
#include "platform/win/types.h"

// Size of the job ID with its terminator.
inline constexpr DWORD CSJobIdBytes = 40;

extern "C" {
// Writes "computer:user" into `text` (CSJobIdBytes bytes). Each name is read up to its
// terminator or its buffer's size in bytes (`computerBytes`, `userBytes`), whichever comes
// first; a null name reads as empty. Only printable ASCII other than '"' and '\' is kept:
// every other character becomes '_'. Long names are cut, each keeping at least half of the
// room when both are long. 0, or negative for a null `text`.
int32_t CSGenerateJobID(LPSTR text, LPCWSTR computer, DWORD computerBytes, LPCWSTR user, DWORD userBytes);
}
