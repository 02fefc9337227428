#pragma once
// Letters stored with combining marks after them ("e" then U+0301, as some systems and
// editors store "é"): joined into the one character that holds them where Unicode has one
// and a face prints it, and otherwise known as marks, so that they print on their letter
// rather than in a place of their own.
#include <functional>
#include <string>
#include <string_view>

namespace qx::print {

// Whether a character prints: an installed face has it.
using Prints = std::function<bool(char32_t)>;

// The text with each letter and its marks (a grapheme cluster: Hangul jamo too) joined as in
// Unicode normalisation form C, where that joins something and every character it makes
// prints. A cluster holding a character that the normal form would not keep (a composition
// exclusion such as U+0958 or U+FB2C, a singleton such as U+212B) stays as stored: a character
// stored whole prints whole, and a text never grows by a character.
std::u16string Composed(std::u16string_view text, const Prints& prints);

// As above, with the faces installed here; they are looked at only when something would join.
std::u16string Composed(std::u16string_view text);

// A mark that goes on the character before it (a nonspacing or an enclosing mark).
bool IsCombiningMark(char16_t c);

} // namespace qx::print
