#pragma once
// Text in a one-byte encoding of Latin script, told by what its bytes read as in each: the
// encodings of Western, Central European, Turkish, Baltic, South-East and South European and
// Celtic text, of ISO, Windows, DOS and the Mac, give many of the same bytes other letters, and
// only the reading that is real text names the encoding.
#include <optional>
#include <string_view>

#include "tools/qxprint/document/encodings/text_encoding.h"

namespace qx::print {

// An encoding and where it is written ("Central European").
struct LatinEncoding {
    Encoding encoding;
    const char* region;
};

// The encoding the bytes are text in, for bytes that are not UTF-8 and hold no control
// characters; nothing where they read as real text in none, or in several that give them
// different letters ("Zamknięte okno" in Latin-2 reads as Latin-1's "Zamkniête okno").
std::optional<LatinEncoding> LatinEncodingOf(std::string_view bytes);

} // namespace qx::print
