#pragma once
// Characters that print as the face's empty box because no installed face has them.
#include <string>
#include <string_view>
#include <vector>

namespace qx::print {

class TextMeasure;

// The text's characters that print as boxes, each once in the order met: those no installed
// face has a glyph for, and those beyond 16 bits, which the driver draws a UTF-16 unit at a
// time. Line ends, tabs and form feeds are layout, not characters here.
std::vector<char32_t> UnprintableCharacters(std::u16string_view text, TextMeasure& measure);

// The text's characters that print as nothing, each once in the order met: format characters
// (U+200B, U+202E, U+FEFF and the like), variation selectors, fillers; not the soft hyphen,
// which the faces draw, nor one no face has, which prints as a box.
std::vector<char32_t> InvisibleCharacters(std::u16string_view text, TextMeasure& measure);

// "U+1F600, U+0378", the first `most` of them, and how many more.
std::string CharacterList(const std::vector<char32_t>& characters, size_t most = 20);

} // namespace qx::print
