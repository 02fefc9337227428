#pragma once
// Loading modules at run time. A bare module name ("QELTAIME", "QELTATHD.DLL") is looked for
// in the directory of the module that calls CSLoadLibrary, and nowhere else.
#include "platform/module/module.h"
#include "platform/win/types.h"

extern "C" {
// 0 with *module set, or negative (and *module null).
int32_t CSLoadLibrary(LPCWSTR name, HMODULE* module);
// `name` is an entry name or an ordinal below 0x10000. 0 with *function set, or negative
// with *function null.
int32_t CSGetProcAddress(HMODULE module, LPCSTR name, FARPROC* function);
int32_t CSFreeLibrary(HMODULE module);
}
