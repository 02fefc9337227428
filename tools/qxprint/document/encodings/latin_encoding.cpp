#include "tools/qxprint/document/encodings/latin_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <utf8proc.h>

#include "tools/qxprint/document/encodings/latin_languages.h"

namespace qx::print {
namespace {

struct Candidate {
    LatinEncoding latin;
    LatinFamily family;
};

// In the order named where several read the bytes as the same letters: the commonest first.
constexpr std::array<Candidate, 15> kCandidates = {{
    {{{"Latin-1", "latin1"}, "Western European"}, LatinFamily::Western},
    {{{"Windows-1252", "windows-1252"}, "Western European"}, LatinFamily::Western},
    {{{"Latin-9", "ISO-8859-15"}, "Western European with the euro sign"}, LatinFamily::Western},
    {{{"Latin-2", "ISO-8859-2"}, "Central European"}, LatinFamily::CentralEuropean},
    {{{"Windows-1250", "windows-1250"}, "Central European"}, LatinFamily::CentralEuropean},
    {{{"Latin-5", "ISO-8859-9"}, "Turkish"}, LatinFamily::Turkish},
    {{{"Windows-1257", "WINDOWS-1257"}, "Baltic"}, LatinFamily::Baltic},
    {{{"Latin-7", "ISO-8859-13"}, "Baltic"}, LatinFamily::Baltic},
    {{{"Latin-4", "ISO-8859-4"}, "Baltic"}, LatinFamily::Baltic},
    {{{"DOS code page 850", "CP850"}, "Western European"}, LatinFamily::DosAndMac},
    {{{"DOS code page 437", "CP437"}, "Western European"}, LatinFamily::DosAndMac},
    {{{"Mac OS Roman", "MACINTOSH"}, "Western European"}, LatinFamily::DosAndMac},
    {{{"Latin-10", "ISO-8859-16"}, "South-East European"}, LatinFamily::SouthEastEuropean},
    {{{"Latin-3", "ISO-8859-3"}, "South European"}, LatinFamily::SouthEuropean},
    {{{"Latin-8", "ISO-8859-14"}, "Celtic"}, LatinFamily::Celtic},
}};

// Each byte's character in an encoding, as iconv(3) reads it, as the command the person is
// given does; kNone where it reads none, a control character (Latin-1's 0x80 to 0x9F) or a
// character for private use (Mac OS Roman's Apple logo), which no text holds. A one-byte
// encoding reads a file as its bytes one by one.
constexpr char32_t kNone = 0xFFFF;
using ByteTable = std::array<char32_t, 256>;

ByteTable TableOf(const char* encoding)
{
    ByteTable table;
    table.fill(kNone);
    const iconv_t conversion = ::iconv_open("UTF-32LE", encoding);
    if (conversion == reinterpret_cast<iconv_t>(-1))
        return table;
    for (size_t byte = 0; byte < table.size(); ++byte) {
        char in = static_cast<char>(byte);
        std::array<unsigned char, 4> out{};
        char* from = &in;
        size_t fromLeft = 1;
        char* to = reinterpret_cast<char*>(out.data());
        size_t toLeft = out.size();
        if (::iconv(conversion, &from, &fromLeft, &to, &toLeft) == static_cast<size_t>(-1) || toLeft != 0)
            continue;
        const char32_t c = out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
        if ((c < 0x80 || c > 0x9F) && utf8proc_category(static_cast<utf8proc_int32_t>(c)) != UTF8PROC_CATEGORY_CO)
            table[byte] = c;
    }
    ::iconv_close(conversion);
    return table;
}

const std::array<ByteTable, kCandidates.size()>& Tables()
{
    static const std::array<ByteTable, kCandidates.size()> tables = [] {
        std::array<ByteTable, kCandidates.size()> made;
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = TableOf(kCandidates[i].latin.encoding.iconvName);
        return made;
    }();
    return tables;
}

// The bytes the text holds, each once.
using ByteSet = std::array<bool, 256>;

// Whether the encoding reads every byte the text holds as a character text holds: iconv then
// converts the whole file.
bool ReadsWhole(const ByteTable& table, const ByteSet& held)
{
    for (size_t byte = 0; byte < held.size(); ++byte)
        if (held[byte] && table[byte] == kNone)
            return false;
    return true;
}

// Whether two encodings read every byte the text holds as the same character.
bool ReadAlike(const ByteTable& one, const ByteTable& other, const ByteSet& held)
{
    for (size_t byte = 0; byte < held.size(); ++byte)
        if (held[byte] && one[byte] != other[byte])
            return false;
    return true;
}

// What the readings are weighed on: the lines that hold bytes past ASCII, where they differ,
// as far as 64 KB of them, which tell as much as a longer text.
std::string Sample(std::string_view bytes)
{
    constexpr size_t kEnough = 64 * 1024;
    std::string sample;
    for (size_t at = 0; at < bytes.size() && sample.size() < kEnough;) {
        const size_t end = std::min(bytes.find('\n', at), bytes.size());
        const std::string_view line = bytes.substr(at, end - at);
        if (std::any_of(line.begin(), line.end(), [](char c) { return c & 0x80; }))
            sample.append(line.substr(0, kEnough - sample.size())).push_back('\n');
        at = end + 1;
    }
    return sample;
}

std::u32string Reading(std::string_view bytes, const ByteTable& table)
{
    std::u32string text(bytes.size(), U'\0');
    std::transform(bytes.begin(), bytes.end(), text.begin(),
                   [&](char c) { return table[static_cast<unsigned char>(c)]; });
    return text;
}

utf8proc_category_t Category(char32_t c)
{
    return utf8proc_category(static_cast<utf8proc_int32_t>(c));
}

// ª º µ are signs here: Western text writes them among digits and units ("n.º 5", "5 µm").
bool IsLetter(char32_t c)
{
    return Category(c) >= UTF8PROC_CATEGORY_LU && Category(c) <= UTF8PROC_CATEGORY_LO && c != U'ª' && c != U'º' &&
           c != U'µ';
}

bool IsCapital(char32_t c)
{
    return Category(c) == UTF8PROC_CATEGORY_LU || Category(c) == UTF8PROC_CATEGORY_LT;
}

bool IsSmall(char32_t c)
{
    return Category(c) == UTF8PROC_CATEGORY_LL;
}

char32_t Small(char32_t c)
{
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

bool In(std::u32string_view set, char32_t c)
{
    return set.find(c) != std::u32string_view::npos;
}

// What a reading in the wrong encoding gives in the place of letters: signs that no text writes
// at all (the spacing accents, the generic currency sign, the lines and blocks that DOS drew
// boxes with), and signs that text never writes against a letter ("£5", not "£ód"), among them
// the arrows and the signs of mathematics; text writes only these between two letters ("don´t",
// "col·lecció", "well—maybe"), the middle dot only between two l's.
constexpr std::u32string_view kUnwritten = U"¤¨¸ˇ˘˙˛˝";
constexpr std::u32string_view kNeverAgainstLetters = U"£¥¦©¬¯±¶¼½¾¨¸¤÷ˇ˘˛˝˙¢§";
constexpr std::u32string_view kBetweenLetters = U"´·’‘–—…";

// The soft hyphen, where a word may break, stands only between two letters.
constexpr char32_t kSoftHyphen = U'\u00AD';

// Signs that stand against a word or a number, never alone between words ("Smith†", "¶ 3").
constexpr std::u32string_view kNeverAlone = U"†‡‰¶¦¬";

// Written after a unit ("m²", "cm³"), never after a longer word or before a letter.
constexpr std::u32string_view kSuperscripts = U"¹²³";

// What µ is written before: the units it makes a millionth of ("µm", "µs"); the degree sign
// stands before a unit's letter or two ("°C", "°dH"), not a longer word.
constexpr std::u32string_view kUnits = U"mslgAFVWHJK";

bool Unwritten(char32_t c)
{
    return In(kUnwritten, c) || (c >= U'\u2310' && c <= U'\u2321') || (c >= U'\u2500' && c <= U'\u25A0');
}

bool NeverAgainstLetters(char32_t c)
{
    return In(kNeverAgainstLetters, c) || c == kSoftHyphen || (c >= U'\u2190' && c <= U'\u25FF');
}

// Whether the sign is written between the letters of text at `at`: the middle dot only in l·l,
// the en dash not between small letters ("Paris–Berlin"), the em dash and the ellipsis between
// words, not before or after a letter alone ("well—maybe").
bool WrittenBetween(std::u32string_view text, size_t at)
{
    const char32_t sign = text[at];
    const char32_t before = text[at - 1];
    const char32_t after = text[at + 1];
    const auto letterAt = [&](size_t place) { return place < text.size() && IsLetter(text[place]); };
    const bool pieceOfOne = (at < 2 || !letterAt(at - 2)) || !letterAt(at + 2);
    if (sign == U'·')
        return Small(before) == U'l' && Small(after) == U'l';
    if (sign == U'–')
        return !IsSmall(before) || !IsSmall(after);
    if (sign == U'—' || sign == U'…')
        return !pieceOfOne;
    return In(kBetweenLetters, sign) || sign == kSoftHyphen;
}

// What may stand between a sentence's end and its first word.
constexpr std::u32string_view kOpening = U" \t\"'«“„‘¿¡([—–-";
constexpr std::u32string_view kSentenceEnd = U".!?:…\n\r";

struct Word {
    std::u32string small;
    bool name;
    bool part;
};

// The words of the text in small letters, each telling whether it is a name: a capitalised
// word that does not begin a sentence, whose letters may be any language's of the family read;
// and whether it is part of a word that a sign past ASCII splits ("l’été", or "fr’o" where ’
// stands for í), which tells no language by its letters alone.
std::vector<Word> WordsOf(std::u32string_view text)
{
    std::vector<Word> words;
    for (size_t at = 0; at < text.size();) {
        if (!IsLetter(text[at])) {
            ++at;
            continue;
        }
        size_t before = at;
        while (before > 0 && In(kOpening, text[before - 1]))
            --before;
        const bool sentenceStart = before == 0 || In(kSentenceEnd, text[before - 1]);
        Word word{U"", false, false};
        size_t end = at;
        for (; end < text.size() && IsLetter(text[end]); ++end)
            word.small.push_back(Small(text[end]));
        word.name = !sentenceStart && IsCapital(text[at]) &&
                    std::any_of(text.begin() + at + 1, text.begin() + end, IsSmall);
        const auto splits = [&](size_t sign, size_t letter) {
            return sign < text.size() && letter < text.size() && text[sign] >= 0x80 && !IsLetter(text[sign]) &&
                   IsLetter(text[letter]);
        };
        word.part = (at >= 2 && splits(at - 1, at - 2)) || splits(end, end + 1);
        words.push_back(std::move(word));
        at = end;
    }
    return words;
}

// What the text does that no text does, whatever its language: signs against or between
// letters, a capital after a small letter, two capitals before small ones, where a letter past
// ASCII is one of them.
size_t OdditiesOfShape(std::u32string_view text)
{
    size_t oddities = 0;
    const auto letterAt = [&](size_t at) { return at < text.size() && IsLetter(text[at]); };
    const auto wordAt = [&](size_t at) {
        return letterAt(at) || (at < text.size() && text[at] >= U'0' && text[at] <= U'9');
    };
    for (size_t at = 0; at < text.size();) {
        if (text[at] < 0x80 || IsLetter(text[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && text[end] >= 0x80 && !IsLetter(text[end]))
            oddities += Unwritten(text[end++]);
        const std::u32string_view signs = text.substr(at, end - at);
        const bool before = at > 0 && letterAt(at - 1);
        const bool after = letterAt(end);
        oddities += !(at > 0 && wordAt(at - 1)) && !wordAt(end) &&
                    std::any_of(signs.begin(), signs.end(), [](char32_t c) { return In(kNeverAlone, c); });
        if (before && after)
            oddities += signs.size() > 1 || !WrittenBetween(text, at);
        else if (before || after)
            oddities += std::any_of(signs.begin(), signs.end(), NeverAgainstLetters) ||
                        (before && In(kSuperscripts, signs[0]) && at >= 3 && letterAt(at - 2) && letterAt(at - 3)) ||
                        (after && In(kSuperscripts, signs.back())) ||
                        (after && signs.back() == U'µ' && !In(kUnits, text[end])) ||
                        (after && signs.back() == U'°' && letterAt(end + 1) && letterAt(end + 2));
        at = end;
    }
    for (size_t at = 1; at < text.size(); ++at) {
        const bool pastAscii = text[at - 1] >= 0x80 || text[at] >= 0x80;
        oddities += pastAscii && IsSmall(text[at - 1]) && IsCapital(text[at]);
        oddities += pastAscii && (at < 2 || !IsLetter(text[at - 2])) && IsCapital(text[at - 1]) &&
                    IsCapital(text[at]) && at + 1 < text.size() && IsSmall(text[at + 1]);
    }
    return oddities;
}

// The languages by bits, each word and letter with those that hold it.
struct LanguageIndex {
    std::unordered_map<std::u32string, uint32_t> commonWords;
    std::unordered_map<char32_t, uint32_t> letters;
};

const LanguageIndex& Index()
{
    static const LanguageIndex index = [] {
        LanguageIndex made;
        const auto languages = LatinLanguages();
        for (size_t i = 0; i < languages.size(); ++i) {
            const uint32_t bit = uint32_t{1} << i;
            for (const char32_t letter : languages[i].letters)
                made.letters[letter] |= bit;
            for (std::u32string_view words = languages[i].commonWords; !words.empty();) {
                const size_t end = std::min(words.find(U' '), words.size());
                made.commonWords[std::u32string(words.substr(0, end))] |= bit;
                words.remove_prefix(std::min(end + 1, words.size()));
            }
        }
        return made;
    }();
    return index;
}

// How a reading stands as text of one language: what no text of it does, how many of its
// commonest words it holds, and whether it gives letters past ASCII at all.
struct Standing {
    size_t oddities = 0;
    // Letters of names that the language does not write ("Øystein" in French): names are written
    // so, but so is a reading in the wrong encoding of a language that capitalises its nouns.
    size_t strangers = 0;
    size_t commonWords = 0;
    bool lettersPastAscii = false;
};

// Fewer oddities first, then fewer strangers, then more common words.
bool StandsBefore(const Standing& one, const Standing& other)
{
    return std::tie(one.oddities, one.strangers, other.commonWords) <
           std::tie(other.oddities, other.strangers, one.commonWords);
}

// Which of two readings of the bytes is text: the one of fewer oddities, then of fewer strangers
// and more common words, where both give letters past ASCII. A reading that gives none fits any
// language, and the common words in ASCII that every reading holds tell no language of it
// ("monta–a", where Mac OS Roman reads "montaña"; "¡no", where DOS reads "íno").
bool ReadsBefore(const Standing& one, const Standing& other)
{
    if (one.oddities != other.oddities)
        return one.oddities < other.oddities;
    return one.lettersPastAscii && other.lettersPastAscii && StandsBefore(one, other);
}

// Letters past ASCII that the language does not write (in a name, that no language of its family
// writes: "Øokeeriv" is no Baltic name; others are strangers), its rules of where letters
// stand, and words of letters past ASCII alone that are none of its own.
void Weigh(const Word& word, uint32_t commonIn, const LatinLanguage& language, uint32_t bit, uint32_t family,
           Standing& standing)
{
    const bool isCommon = !word.part && (commonIn & bit) != 0;
    const std::u32string& letters = word.small;
    standing.commonWords += isCommon;
    standing.oddities += !isCommon && std::all_of(letters.begin(), letters.end(), [](char32_t c) { return c >= 0x80; });
    const LanguageIndex& index = Index();
    for (size_t at = 0; at < letters.size(); ++at) {
        const char32_t c = letters[at];
        if (c < 0x80)
            continue;
        const auto holders = index.letters.find(c);
        const uint32_t holdersBits = holders == index.letters.end() ? 0 : holders->second;
        standing.oddities += (holdersBits & (word.name ? family : bit)) == 0;
        standing.strangers += word.name && (holdersBits & bit) == 0;
        standing.oddities += In(language.neverBeforeVowel, c) && at + 1 < letters.size() &&
                             In(language.vowels, letters[at + 1]);
        standing.oddities += (In(language.neverFirst, c) && at == 0) || (In(language.onlyFirst, c) && at > 0);
    }
}

// The reading's standing as text of the language of its encoding's family that it fits best.
Standing StandingOf(std::u32string_view text, LatinFamily family)
{
    const auto languages = LatinLanguages();
    const LanguageIndex& index = Index();
    std::vector<Standing> standings(languages.size());
    uint32_t familyBits = 0;
    for (size_t i = 0; i < languages.size(); ++i)
        familyBits |= Holds(languages[i].families, family) ? uint32_t{1} << i : 0;
    for (const Word& word : WordsOf(text)) {
        const auto common = index.commonWords.find(word.small);
        const uint32_t commonIn = common == index.commonWords.end() ? 0 : common->second;
        for (size_t i = 0; i < languages.size(); ++i)
            if (Holds(languages[i].families, family))
                Weigh(word, commonIn, languages[i], uint32_t{1} << i, familyBits, standings[i]);
    }
    Standing best{SIZE_MAX, 0, 0, false};
    for (size_t i = 0; i < languages.size(); ++i)
        if (Holds(languages[i].families, family) && StandsBefore(standings[i], best))
            best = standings[i];
    best.oddities += OdditiesOfShape(text);
    best.lettersPastAscii = std::any_of(text.begin(), text.end(), [](char32_t c) { return c >= 0x80 && IsLetter(c); });
    return best;
}

} // namespace

std::optional<LatinEncoding> LatinEncodingOf(std::string_view bytes)
{
    ByteSet held{};
    for (const char c : bytes)
        held[static_cast<unsigned char>(c)] = true;
    const std::string sample = Sample(bytes);
    const size_t pastAscii =
        static_cast<size_t>(std::count_if(sample.begin(), sample.end(), [](char c) { return c & 0x80; }));
    // A reading with more oddities than a tenth of the bytes past ASCII is no text.
    struct Judged {
        size_t candidate;
        Standing standing;
    };
    const auto& tables = Tables();
    std::vector<Judged> readings;
    for (size_t i = 0; i < kCandidates.size(); ++i) {
        if (!ReadsWhole(tables[i], held))
            continue;
        const Standing standing = StandingOf(Reading(sample, tables[i]), kCandidates[i].family);
        if (standing.oddities * 10 <= pastAscii)
            readings.push_back({i, standing});
    }
    // The first reading that no other reads before; where it does not read before another that
    // gives the bytes other letters either, the bytes do not tell.
    for (const Judged& reading : readings) {
        const bool beaten = std::any_of(readings.begin(), readings.end(), [&reading](const Judged& other) {
            return ReadsBefore(other.standing, reading.standing);
        });
        if (beaten)
            continue;
        const bool alone = std::all_of(readings.begin(), readings.end(), [&](const Judged& other) {
            return other.candidate == reading.candidate || ReadsBefore(reading.standing, other.standing) ||
                   ReadAlike(tables[reading.candidate], tables[other.candidate], held);
        });
        if (!alone)
            return std::nullopt;
        return kCandidates[reading.candidate].latin;
    }
    return std::nullopt;
}

} // namespace qx::print
