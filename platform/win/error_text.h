#pragma once
// The system's own text for an error code, as FormatMessage gives it.
#include "platform/win/types.h"

#include <cstdarg>

inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

extern "C" {
// FORMAT_MESSAGE_FROM_SYSTEM only: the text of `messageId` ending in "\r\n". With
// FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is taken as LPSTR* and receives a block to free
// with LocalFree; otherwise `size` bytes of `buffer` are filled. Returns the characters
// written without the terminator; 0 with ERROR_MR_MID_NOT_FOUND for a code without text,
// ERROR_INSUFFICIENT_BUFFER when it does not fit. The texts have no inserts, so `arguments`
// is never read.
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                     va_list* arguments);
}
