#pragma once
// A module's resources, read from the tables it registered (QX_MODULE_RESOURCES).
// A type or name is a number (MAKEINTRESOURCEW) or a string; the string "#123" means 123.
// String names compare without regard to case.
#include "platform/win/types.h"

#include <cstdint>

inline LPWSTR MAKEINTRESOURCEW(WORD id)
{
    return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(id));
}

// An ordinal for GetProcAddress.
inline LPSTR MAKEINTRESOURCEA(WORD id)
{
    return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(id));
}

inline bool IS_INTRESOURCE(const void* nameOrId)
{
    return (reinterpret_cast<ULONG_PTR>(nameOrId) >> 16) == 0;
}

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)

extern "C" {
// Prefers the language-neutral resource, then English (United States), then any.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// Exactly `language`; language 0 chooses as FindResourceW does.
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// Resources stay mapped with their module: always FALSE (nothing left to free).
BOOL FreeResource(HGLOBAL loaded);
// Copies at most size - 1 characters, terminates, returns the count. Size 0 stores a
// read-only pointer to the text in *(LPCWSTR*)buffer and returns its length.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);
// The text as UTF-8: at most size - 1 bytes, never cutting a character in two.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
}
