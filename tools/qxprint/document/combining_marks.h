#pragma once
// Letters stored with combining marks after them ("e" then U+0301, as some systems and
// editors store "é"): composed into one character where Unicode has one, and otherwise known
// as marks, so that they print on their letter rather than in a place of their own.
#include <string>
#include <string_view>

namespace qx::print {

// The text in Unicode normalisation form C: a letter and its marks become the one character
// that holds them all, where there is one.
std::u16string Composed(std::u16string_view text);

// A mark that goes on the character before it (a nonspacing or an enclosing mark).
bool IsCombiningMark(char16_t c);

} // namespace qx::print
