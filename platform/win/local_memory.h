#pragma once
// Local memory: blocks that one module hands to another to free (the spooler frees the job
// DEVMODE a driver allocated). Fixed blocks only, so the handle is the address.
#include "platform/win/types.h"

inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
inline constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

extern "C" {
// Null with ERROR_NOT_ENOUGH_MEMORY when the block cannot be had; LMEM_ZEROINIT clears it.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
// Null on success; a null block is allowed.
HLOCAL LocalFree(HLOCAL block);
}
