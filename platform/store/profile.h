#pragma once
// Private profile (INI) files. A file name without a directory lives in the machine's
// Windows directory (the machine root's "windows"); files are UTF-8 text of
// "[section]" and "key=value" lines. Section and key names compare ignoring case.
#include "platform/win/types.h"

extern "C" {
// Writes (or, for a null value, removes) the key. The file is replaced whole through a
// private temporary, so a failure leaves the old file as it was. FALSE with the last error
// on failure; names and values holding a line break or "=" in a key are refused.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
// The value, or the default when the file, section or key is missing; characters copied.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD characters,
                               LPCWSTR fileName);
}
