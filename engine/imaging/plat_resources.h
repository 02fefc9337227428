#pragma once
// The module's own table resources (type 300) and dynamic loading of libraries. Each
// module carries its own copy of this code, and the resource functions look in the module
// whose entry function registered its handle.
#include <cstdint>

#include "platform/module/module.h"
#include "platform/win/types.h"

inline constexpr WORD kPlatTableResourceType = 300;

// Called by the module's entry function at process attach.
void PlatSetModuleHandle(HMODULE module);
HMODULE PlatModuleHandle();

// Finds and loads table `id`; its size in bytes goes to `size` when given. -1415 when the
// table is missing or cannot be loaded.
int32_t PlatLoadResource(WORD id, HGLOBAL* handle, DWORD* size = nullptr);
// 0 with the table's bytes; -1415 for no handle or no data.
int32_t PlatLockResource(HGLOBAL handle, const void** pointer);
int32_t PlatUnlockResource(HGLOBAL handle);
// -1415 when the system reports the resource still in use, else 0.
int32_t PlatFreeResource(HGLOBAL handle);

HMODULE PlatLoadLibrary(const char* name);
// 0 with the entry point; -1415 when it is missing.
int32_t PlatGetProcAddress(HMODULE module, const char* name, FARPROC* entry);
