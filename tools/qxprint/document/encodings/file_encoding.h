#pragma once
// What a text file's bytes are, asked once of the whole file: the one answer the file is read
// or refused by.
#include <string_view>
#include <variant>
#include <vector>

#include "tools/qxprint/document/encodings/latin_encoding.h"
#include "tools/qxprint/document/encodings/text_encoding.h"

namespace qx::print {

// UTF-8, which may yet hold a control character that no text holds: the reading finds where.
struct Utf8Text {};

// Bytes that may be UTF-16 or UTF-32 without a byte-order mark, and hold no space or line break
// to tell: the byte orders they read as such text in, one or both.
struct MaybeUnicode {
    std::vector<UnicodeText> orders;
};

// Text whose bytes do not tell its encoding.
struct EncodingNotKnown {};

// Bytes that no text holds.
struct NoText {};

struct FileEncoding {
    std::variant<Utf8Text, UnicodeText, MaybeUnicode, StrayBytes, LatinEncoding, EncodingNotKnown, NoText> reading;
    // The bytes begin with UTF-8's byte-order mark, and `reading` is of the bytes after it.
    bool afterUtf8Mark = false;
};

FileEncoding EncodingOfFile(std::string_view bytes);

} // namespace qx::print
