#pragma once
// Conversions between UTF-16 and 8-bit text. Inside, 8-bit text is UTF-8 and the ANSI
// code page (CP_ACP) is UTF-8 too; code page 1252 is offered for the edges that need it.
// Malformed input never fails a lenient conversion: each bad UTF-8 sequence and each
// unpaired surrogate becomes U+FFFD.
#include "platform/win/types.h"

#include <string>
#include <string_view>

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;
inline constexpr UINT CP_WINDOWS_1252 = 1252;

extern "C" {
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR target,
                        int targetChars);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceChars, LPSTR target,
                        int targetBytes, LPCSTR defaultChar, LPBOOL usedDefaultChar);
}

namespace qx {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// For text kept as UTF-8 and read back (the store's names): an unpaired surrogate is
// written as its own three-byte sequence and read back as itself, so every UTF-16
// string comes back unchanged. Other malformed input still becomes U+FFFD.
std::string Utf16ToUtf8Lossless(std::u16string_view utf16);
std::u16string Utf8ToUtf16Lossless(std::string_view utf8);

// The longest prefix of `text` of at most `limit` code units that cuts no character in
// two: no UTF-8 sequence and no surrogate pair.
size_t WholeCharacterPrefixLength(std::string_view text, size_t limit);
size_t WholeCharacterPrefixLength(std::u16string_view text, size_t limit);

std::u16string Cp1252ToUtf16(std::string_view text);
// Characters outside code page 1252 become `replacement`; `replaced` tells whether any did.
std::string Utf16ToCp1252(std::u16string_view utf16, char replacement, bool* replaced);

} // namespace qx
