#pragma once
// The system's bounded formatter. Output stops at 1024 characters including the
// terminator (longer results are cut, never overflowing a buffer of that size) and the
// result is the number of characters written without the terminator.
//
// Conversions: %d %i %u %x %X %c %C %s %S %%, flags '-' and '0', a width, a precision
// (maximum characters of a string, minimum digits of a number), size prefixes 'h'
// (narrow / short) and 'l' (wide / 32-bit). In the W form %s and %c take wide arguments
// and %S and %C narrow ones; in the A form the other way round. A null string prints
// "(null)". Anything else after '%' is copied as it stands.
#include "platform/win/types.h"

#include <cstdarg>

inline constexpr int kWsprintfLimit = 1024;

extern "C" {
int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args);
int wsprintfA(LPSTR buffer, LPCSTR format, ...);
}
