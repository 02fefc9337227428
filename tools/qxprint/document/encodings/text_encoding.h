#pragma once
// What the bytes of a text file that is not UTF-8 are, as far as the bytes alone tell: an
// encoding is named only where converting the whole file from it gives the text back.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace qx::print {

// A character no text holds: a control character other than tab, line feed, carriage return
// and form feed.
bool NotInText(char32_t c);

// An encoding as a person knows it ("UTF-16", "Latin-1") and as iconv names it.
struct Encoding {
    const char* name;
    const char* iconvName;
};

// Text in UTF-16 or UTF-32: told by its byte-order mark (`byteOrder` null, iconv reading the
// mark), or without one, in any script, by the zero bytes of its spaces and line breaks
// (`byteOrder` "little-endian" or "big-endian").
struct UnicodeText {
    Encoding encoding;
    const char* byteOrder;
};
std::optional<UnicodeText> OtherUnicode(std::string_view bytes);

// The byte orders in which bytes that hold no more spaces or line breaks in one than in the other
// read as whole UTF-16 text whose letters are of one script, or failing that, as UTF-32: one or
// both where the bytes may be such text, none where they tell too little.
std::vector<UnicodeText> UnicodeByteOrders(std::string_view bytes);

// Whether the bytes are UTF-8 whole: no overlong form, surrogate or value past U+10FFFF.
bool IsUtf8(std::string_view bytes);

// UTF-8 text but for a few bytes that are not: how many, and where the first stands (its line
// and its place in the line, both from 1, in characters).
struct StrayBytes {
    size_t count;
    size_t line;
    size_t character;
};
std::optional<StrayBytes> Utf8WithStrayBytes(std::string_view bytes);

} // namespace qx::print
