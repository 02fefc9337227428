#pragma once
// Movable global memory blocks with a lock count, as the system's global heap keeps them.
#include "platform/win/types.h"

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_INVALID_HANDLE = 0x8000;

extern "C" {
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
// The lock count in the low byte; GMEM_INVALID_HANDLE for a handle that is no block.
UINT GlobalFlags(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
// Null on success, else the handle.
HGLOBAL GlobalFree(HGLOBAL block);
}
