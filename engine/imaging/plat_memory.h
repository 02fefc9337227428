#pragma once
// Movable memory blocks. A block is reached through its handle and locked to get its
// address; a guarded block carries the word 0xAABBCCDD before and after the caller's
// bytes, and locking it checks the leading one.
#include <cstddef>
#include <cstdint>

#include "platform/win/types.h"

inline constexpr uint32_t kPlatGuardWord = 0xAABBCCDD;

// A zero-filled block, locked; null on failure.
void* PlatMemAlloc(size_t bytes);
// Resizes the block of `pointer` (growth zero-filled) and returns its new address.
void* PlatMemRealloc(void* pointer, size_t bytes);
void PlatMemFree(void* pointer);
int32_t PlatZeroMemory(void* buffer, size_t n);
// Overlapping areas are handled; returns n.
size_t PlatCopyMemory(const void* source, void* destination, size_t n);

// A guarded block of n caller bytes, unlocked and not zero-filled; -3 when no memory.
int32_t PlatAllocGuarded(size_t n, HGLOBAL* handle);
// -3 when the block cannot be locked; -1451 when its leading guard is damaged (it stays
// locked); else the address behind the leading guard.
int32_t PlatLockGuarded(HGLOBAL handle, void** pointer);
int32_t PlatUnlock(HGLOBAL handle);
int32_t PlatFree(HGLOBAL handle);
int32_t PlatQueryHandle(HGLOBAL handle);
