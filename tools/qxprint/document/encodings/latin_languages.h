#pragma once
// The languages that the one-byte encodings of Latin script are written in, as far as their
// letters and their commonest words tell one from another: what tells such an encoding from
// the others that give the same bytes other letters.
#include <span>
#include <string_view>

namespace qx::print {

// The encodings that write a language's letters: Latin-1, Windows-1252 and Latin-9 (Western
// European); Latin-2 and Windows-1250 (Central European); Latin-5 (Turkish).
enum class LatinFamily { Western, CentralEuropean, Turkish };

struct LatinLanguage {
    LatinFamily family;
    // Its small letters past ASCII: those its own words hold, and the few its words borrow.
    std::u32string_view letters;
    // Its commonest words in small letters, one space between them: the few written in letters
    // past ASCII alone ("à", "þú") among them.
    std::u32string_view commonWords;
    // Letters its words never hold before one of `vowels` (Polish writes "ni", "si" there), never
    // at a word's start, or only there.
    std::u32string_view neverBeforeVowel{};
    std::u32string_view vowels{};
    std::u32string_view neverFirst{};
    std::u32string_view onlyFirst{};
};

std::span<const LatinLanguage> LatinLanguages();

} // namespace qx::print
