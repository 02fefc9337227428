#pragma once
// The languages that the one-byte encodings of Latin script are written in, as far as their
// letters and their commonest words tell one from another: what tells such an encoding from
// the others that give the same bytes other letters.
#include <cstdint>
#include <span>
#include <string_view>

namespace qx::print {

// The encodings that write a language's letters: Latin-1, Windows-1252 and Latin-9 (Western
// European); the DOS code pages 850 and 437 and Mac OS Roman (Western European, of DOS and the
// Mac); Latin-2 and Windows-1250 (Central European); Latin-5 (Turkish); Windows-1257, Latin-7
// and Latin-4 (Baltic); Latin-10 (South-East European); Latin-3 (South European); Latin-8
// (Celtic). A language may be written in several.
enum class LatinFamily : uint8_t {
    Western = 1,
    CentralEuropean = 2,
    Turkish = 4,
    Baltic = 8,
    SouthEastEuropean = 16,
    SouthEuropean = 32,
    Celtic = 64,
    DosAndMac = 128,
};

constexpr LatinFamily operator|(LatinFamily one, LatinFamily other)
{
    return static_cast<LatinFamily>(static_cast<uint8_t>(one) | static_cast<uint8_t>(other));
}

// Whether the families hold the one.
constexpr bool Holds(LatinFamily families, LatinFamily one)
{
    return (static_cast<uint8_t>(families) & static_cast<uint8_t>(one)) != 0;
}

struct LatinLanguage {
    LatinFamily families;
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
