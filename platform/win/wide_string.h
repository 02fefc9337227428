#pragma once
// UTF-16 string helpers. Case folding covers ASCII and Latin-1 (U+00C0..U+00FE); other
// characters compare as they are. Comparisons are ordinal on the folded code units.
#include "platform/win/types.h"

#include <string>
#include <string_view>

extern "C" {
int lstrlenW(LPCWSTR s);
LPWSTR lstrcpyW(LPWSTR target, LPCWSTR source);
// Copies at most maxLength - 1 characters and always terminates (when maxLength > 0).
LPWSTR lstrcpynW(LPWSTR target, LPCWSTR source, int maxLength);
LPWSTR lstrcatW(LPWSTR target, LPCWSTR source);
// -1, 0 or 1; a null string orders before any other.
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
// A pointer value below 0x10000 is one character, converted and returned in the pointer;
// otherwise the string is converted in place and returned.
LPWSTR CharLowerW(LPWSTR textOrChar);
LPWSTR CharUpperW(LPWSTR textOrChar);
}

namespace qx {

char16_t ToLowerChar(char16_t c);
char16_t ToUpperChar(char16_t c);
std::u16string ToLower(std::u16string_view s);
std::u16string ToUpper(std::u16string_view s);

// Negative, zero or positive as a orders before, with or after b.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

// A null pointer reads as the empty string.
std::u16string_view View(const char16_t* s);

// Copies as much of `source` as fits in `capacity` characters with the terminator.
// Returns false when the source had to be cut (or capacity is 0).
bool CopyBounded(char16_t* target, size_t capacity, std::u16string_view source);

} // namespace qx
