#pragma once
// Per-application fixes: the printing application's module name and its fix bits and value.
#include "platform/win/types.h"

// `module` holds 32 characters: the module name kept with the job settings (empty at first).
// Always 1.
int GetASFXValues(WCHAR* module, DWORD& fixBits, DWORD& fixValue);
