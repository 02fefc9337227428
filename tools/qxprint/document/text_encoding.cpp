#include "tools/qxprint/document/text_encoding.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cctype>
#include <utility>

namespace qx::print {
namespace {

unsigned char Byte(std::string_view bytes, size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}

// A layout of UTF-16 or UTF-32: bytes to a unit and which comes first.
struct Layout {
    UnicodeText text;
    size_t width;
    bool bigEndian;
};

char32_t Unit(std::string_view bytes, size_t at, const Layout& layout)
{
    char32_t unit = 0;
    for (size_t i = 0; i < layout.width; ++i)
        unit = (unit << 8) | Byte(bytes, at + (layout.bigEndian ? i : layout.width - 1 - i));
    return unit;
}

// Whether the bytes are whole text in the layout: whole units, surrogates in pairs (UTF-16),
// characters no greater than U+10FFFF and no surrogates (UTF-32), no control character
// that text does not hold. iconv converts such bytes whole.
bool WholeText(std::string_view bytes, const Layout& layout)
{
    if (bytes.size() % layout.width != 0)
        return false;
    bool awaitingLowSurrogate = false;
    for (size_t at = 0; at < bytes.size(); at += layout.width) {
        const char32_t unit = Unit(bytes, at, layout);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (layout.width == 4 ? high || low || unit > 0x10FFFF : low != awaitingLowSurrogate)
            return false;
        awaitingLowSurrogate = layout.width == 2 && high;
        if (NotInText(unit))
            return false;
    }
    return !awaitingLowSurrogate;
}

// Units whose byte next to the lowest is zero, as in every character of Latin letters (below
// U+0100).
size_t UnitsOfLatinLetters(std::string_view bytes, const Layout& layout)
{
    const size_t nextToLowest = layout.bigEndian ? layout.width - 2 : 1;
    size_t count = 0;
    for (size_t at = 0; at + layout.width <= bytes.size(); at += layout.width)
        count += Byte(bytes, at + nextToLowest) == 0;
    return count;
}

constexpr Encoding kUtf16{"UTF-16", "utf-16"};
constexpr Encoding kUtf32{"UTF-32", "utf-32"};

// UTF-32's marks first: its little-endian mark begins with UTF-16's.
constexpr std::array<std::pair<std::string_view, Layout>, 4> kMarked = {{
    {std::string_view("\xFF\xFE\0\0", 4), {{kUtf32, nullptr}, 4, false}},
    {std::string_view("\0\0\xFE\xFF", 4), {{kUtf32, nullptr}, 4, true}},
    {"\xFF\xFE", {{kUtf16, nullptr}, 2, false}},
    {"\xFE\xFF", {{kUtf16, nullptr}, 2, true}},
}};

// UTF-16 first: two characters of it can make one of UTF-32 ("a\n" as U+A0061), but UTF-32
// read as UTF-16 holds a NUL or a control character in every other unit.
constexpr std::array<Layout, 4> kUnmarked = {{
    {{{"UTF-16", "utf-16le"}, "little-endian"}, 2, false},
    {{{"UTF-16", "utf-16be"}, "big-endian"}, 2, true},
    {{{"UTF-32", "utf-32le"}, "little-endian"}, 4, false},
    {{{"UTF-32", "utf-32be"}, "big-endian"}, 4, true},
}};

// The length of the UTF-8 sequence that begins the bytes, or 0 where none does. The lead byte
// bounds the second byte, which rules out overlong forms, surrogates and values past U+10FFFF.
size_t Utf8SequenceLength(std::string_view bytes)
{
    const unsigned char lead = Byte(bytes, 0);
    if (lead < 0x80)
        return 1;
    const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (length == 0 || bytes.size() < length)
        return 0;
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (Byte(bytes, 1) < low || Byte(bytes, 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (Byte(bytes, i) < 0x80 || Byte(bytes, i) > 0xBF)
            return 0;
    return length;
}

// Windows-1252 leaves these bytes undefined, and iconv stops at them.
bool UndefinedInWindows1252(unsigned char c)
{
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// A letter of Latin-1 or Windows-1252 past ASCII: À to ÿ but × and ÷, and Š Œ Ž š œ ž Ÿ.
bool WesternLetter(unsigned char c)
{
    return (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A ||
           c == 0x9C || c == 0x9E || c == 0x9F;
}

// A sign of Latin-1 where Latin-2 and Windows-1250 have a Central European letter (ą ł ś š ť
// ž ż ...). Left out: ´ · ª º µ, which Western text writes among letters too ("don´t",
// "col·lecció", "n.º").
bool SignForCentralLetter(unsigned char c)
{
    constexpr unsigned char kSigns[] = {0xA1, 0xA3, 0xA5, 0xA6, 0xA9, 0xAB, 0xAC, 0xAE, 0xAF,
                                        0xB1, 0xB3, 0xB6, 0xB9, 0xBB, 0xBC, 0xBE, 0xBF};
    return std::find(std::begin(kSigns), std::end(kSigns), c) != std::end(kSigns);
}

// Whether the byte at `at` is written as part of a word: an ASCII or Western letter, or such a
// sign.
bool InWord(std::string_view bytes, size_t at)
{
    if (at >= bytes.size())
        return false;
    const unsigned char c = Byte(bytes, at);
    return std::isalpha(c) || WesternLetter(c) || SignForCentralLetter(c);
}

// Such a sign within a word ("b³¹d", Polish "błąd" in Latin-2) is a Central European letter.
bool CentralLetterAt(std::string_view bytes, size_t at)
{
    return SignForCentralLetter(Byte(bytes, at)) && at > 0 && InWord(bytes, at - 1) && InWord(bytes, at + 1);
}

} // namespace

bool NotInText(char32_t c)
{
    return (c < 0x20 || c == 0x7F) && c != U'\t' && c != U'\n' && c != U'\r' && c != U'\f';
}

std::optional<UnicodeText> OtherUnicode(std::string_view bytes)
{
    for (const auto& [mark, layout] : kMarked)
        if (bytes.starts_with(mark) && WholeText(bytes.substr(mark.size()), layout))
            return layout.text;
    // Without a mark, text is taken as UTF-16 or UTF-32 where most of its characters are
    // Latin letters by their zero bytes: no text in UTF-8 or a one-byte encoding holds one.
    for (const Layout& layout : kUnmarked)
        if (UnitsOfLatinLetters(bytes, layout) * 2 > bytes.size() / layout.width && WholeText(bytes, layout))
            return layout.text;
    return std::nullopt;
}

std::optional<StrayBytes> Utf8WithStrayBytes(std::string_view bytes)
{
    StrayBytes strays{0, 0, 0};
    size_t sequences = 0;
    size_t line = 1;
    size_t character = 1;
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = Utf8SequenceLength(bytes.substr(at));
        if (length == 0 && strays.count++ == 0) {
            strays.line = line;
            strays.character = character;
        }
        sequences += length > 1;
        const bool lineEnds = bytes[at] == '\n' || (bytes[at] == '\r' && !bytes.substr(at + 1).starts_with('\n'));
        character = lineEnds ? 1 : character + 1;
        line += lineEnds;
        at += length == 0 ? 1 : length;
    }
    // A text of more characters past ASCII written whole in UTF-8 than bytes that are not: a
    // one-byte encoding gives sequences of UTF-8 by chance alone, and rarely.
    if (strays.count == 0 || sequences <= strays.count)
        return std::nullopt;
    return strays;
}

std::optional<Encoding> WesternEncoding(std::string_view bytes)
{
    // Western European text writes its letters past ASCII one or two at a time among ASCII
    // ones ("été", "Straße", "ações", "à"); Cyrillic and Greek encodings write whole words
    // past ASCII, and the encodings of Chinese, Japanese and Korean every character in two
    // bytes. So the bytes are taken as Western where the runs of bytes past ASCII that hold a
    // letter and are three or more long, or two that make a word alone, are at most a tenth
    // of the bytes past ASCII (a row of signs, "———", draws a line), where every byte is
    // defined in the encoding named, and where no sign stands within a word as Central
    // European encodings' letters do.
    size_t pastAscii = 0;
    size_t inForeignRuns = 0;
    bool windows = false;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = at;
        bool letter = false;
        for (; end < bytes.size() && Byte(bytes, end) >= 0x80; ++end) {
            const unsigned char c = Byte(bytes, end);
            if (UndefinedInWindows1252(c) || CentralLetterAt(bytes, end))
                return std::nullopt;
            // Latin-1 has control characters here, which no text holds; Windows-1252 has
            // letters and punctuation (curly quotes, the euro sign).
            windows = windows || c <= 0x9F;
            letter = letter || WesternLetter(c);
        }
        const bool word = (at == 0 || !std::isalpha(Byte(bytes, at - 1))) &&
                          (end == bytes.size() || !std::isalpha(Byte(bytes, end)));
        pastAscii += end - at;
        if (letter && (end - at >= 3 || (end - at == 2 && word)))
            inForeignRuns += end - at;
        at = end == at ? at + 1 : end;
    }
    if (inForeignRuns * 10 > pastAscii)
        return std::nullopt;
    return windows ? Encoding{"Windows-1252", "windows-1252"} : Encoding{"Latin-1", "latin1"};
}

} // namespace qx::print
