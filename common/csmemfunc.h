#pragma once
// Raw memory routines and pointer tests.
#include "platform/win/types.h"

extern "C" {

void CSZeroMemory(void* p, DWORD n);
void CSSetMemory(void* p, DWORD n, BYTE value);
// Source first; the ranges may overlap.
void CSCopyMemory(const void* source, void* dest, DWORD n);
void* CSMoveMemory(const void* source, void* dest, DWORD n);
// 0 when equal, else -1 or 1 by the first differing byte, compared unsigned.
int32_t CSCompareMemory(const void* a, const void* b, DWORD n);
// dest = ~source.
void CSFlipMemory(void* dest, const void* source, DWORD n);
// dest |= source.
void CSOrMemory(void* dest, const void* source, DWORD n);
// dest |= a | b.
void CSMergeOrMemory(void* dest, const void* a, const void* b, DWORD n);
// 0 when every byte is 0x00 (0xFF); else the length up to and including the last byte that is not.
DWORD CSIsAllZeros(const void* p, DWORD n);
DWORD CSIsAllFFs(const void* p, DWORD n);
// Bytes from p to the end of the address space, at most 0xFFFFFFFF.
DWORD CSBytesLeftInSeg(const void* p);
BYTE* CSMakeNormalPointer(BYTE* p, LONG offset, DWORD unused);
// FALSE for null or a range that wraps around the address space. Whether the pages are
// mapped is not probed: a fault is prevented by the caller's checks, never caught.
BOOL CSIsValidReadPtr(const void* p, DWORD n);
BOOL CSIsValidWritePtr(void* p, DWORD n);

}
