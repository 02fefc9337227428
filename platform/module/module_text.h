#pragma once
// The text conversions the loader needs: names and paths are UTF-8 inside, UTF-16 at the
// interface. Malformed input becomes U+FFFD rather than failing.
#include <string>
#include <string_view>

namespace qx::module {

std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

// Length of the longest prefix of `text` with at most `limit` bytes that ends on a
// character boundary.
size_t Utf8PrefixLength(std::string_view text, size_t limit);

char16_t FoldAscii(char16_t c);
bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b);

} // namespace qx::module
