#include "tools/qxprint/document/encodings/text_encoding.h"

#include <algorithm>
#include <array>
#include <utility>

#include <utf8proc.h>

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
// that text does not hold. iconv converts such bytes whole. Each character is given to `take`
// as it is read; a false from it ends the reading as not text.
template <typename Take>
bool WholeText(std::string_view bytes, const Layout& layout, Take take)
{
    if (bytes.size() % layout.width != 0)
        return false;
    char32_t highSurrogate = 0;
    for (size_t at = 0; at < bytes.size(); at += layout.width) {
        const char32_t unit = Unit(bytes, at, layout);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (layout.width == 4 ? high || low || unit > 0x10FFFF : low != (highSurrogate != 0))
            return false;
        if (NotInText(unit))
            return false;
        if (layout.width == 2 && high) {
            highSurrogate = unit;
            continue;
        }
        if (!take(low ? 0x10000 + ((highSurrogate - 0xD800) << 10) + (unit - 0xDC00) : unit))
            return false;
        highSurrogate = 0;
    }
    return highSurrogate == 0;
}

bool WholeText(std::string_view bytes, const Layout& layout)
{
    return WholeText(bytes, layout, [](char32_t) { return true; });
}

// How many spaces and line breaks the bytes hold read in the layout, where they read as text in
// it whole and every character is assigned and not for private use; nothing where they do not.
// Each holds a zero byte, which no text in UTF-8 or in a one- or two-byte encoding of its own
// does; text of another kind, or text read in the wrong byte order, soon gives a character no
// text holds. Each character is shown to `look` as it is read.
template <typename Look>
std::optional<size_t> SpacesOfText(std::string_view bytes, const Layout& layout, Look look)
{
    size_t spaces = 0;
    const bool text = WholeText(bytes, layout, [&spaces, &look](char32_t c) {
        const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
        spaces += c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f';
        look(c, category);
        return category != UTF8PROC_CATEGORY_CN && category != UTF8PROC_CATEGORY_CO;
    });
    if (!text)
        return std::nullopt;
    return spaces;
}

std::optional<size_t> SpacesOfText(std::string_view bytes, const Layout& layout)
{
    return SpacesOfText(bytes, layout, [](char32_t, utf8proc_category_t) {});
}

bool InChineseOrJapanese(char32_t c)
{
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}

bool InKorean(char32_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF);
}

// Whether the bytes read in the layout as whole text of two letters or more, all of one alphabet
// below U+2000 (one block of 256: Cyrillic, Greek, Arabic, Hebrew, Devanagari...), or of three
// or more, all Chinese and Japanese or all Korean, among signs of any kind. Text in ASCII with a
// control character in it reads in UTF-16 as letters of many scripts ("abc" ESC as U+6261
// U+1B63), or, where every byte is ASCII, as Chinese, which real Chinese in UTF-16 seldom is
// throughout; UTF-32's zero bytes tell it by themselves.
bool LettersOfOneScript(std::string_view bytes, const Layout& layout)
{
    size_t letters = 0;
    char32_t page = 0;
    bool alphabet = true;
    bool chineseOrJapanese = true;
    bool korean = true;
    const bool text = SpacesOfText(bytes, layout, [&](char32_t c, utf8proc_category_t category) {
        if (category < UTF8PROC_CATEGORY_LU || category > UTF8PROC_CATEGORY_ME)
            return;
        page = letters++ == 0 ? c >> 8 : page;
        alphabet = alphabet && c >> 8 == page && page >= 0x01 && page <= 0x1F;
        chineseOrJapanese = chineseOrJapanese && InChineseOrJapanese(c);
        korean = korean && InKorean(c);
    }).has_value();
    if (!text || letters < 2)
        return false;
    const bool pastAscii = std::any_of(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) != 0; });
    return layout.width == 4 || alphabet || ((chineseOrJapanese || korean) && pastAscii && letters > 2);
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

// Each width's two byte orders side by side, UTF-16 first: two characters of it can make one of
// UTF-32 ("a\n" as U+A0061), but UTF-32 read as UTF-16 holds a NUL or a control character in
// every other unit.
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
    // Without a mark, in any script: the byte order read is the one in which the bytes are text
    // with more spaces and line breaks than in the other: their zero bytes stand at the high end
    // of units, and the other order reads them as U+2000, U+0A00 and the like, which are none.
    for (size_t first = 0; first < kUnmarked.size(); first += 2) {
        const size_t little = SpacesOfText(bytes, kUnmarked[first]).value_or(0);
        const size_t big = SpacesOfText(bytes, kUnmarked[first + 1]).value_or(0);
        if (little != big)
            return (little > big ? kUnmarked[first] : kUnmarked[first + 1]).text;
    }
    return std::nullopt;
}

std::vector<UnicodeText> UnicodeByteOrders(std::string_view bytes)
{
    std::vector<UnicodeText> orders;
    for (size_t first = 0; first < kUnmarked.size() && orders.empty(); first += 2)
        for (const Layout& layout : {kUnmarked[first], kUnmarked[first + 1]})
            if (LettersOfOneScript(bytes, layout))
                orders.push_back(layout.text);
    return orders;
}

bool IsUtf8(std::string_view bytes)
{
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = Utf8SequenceLength(bytes.substr(at));
        if (length == 0)
            return false;
        at += length;
    }
    return true;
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

} // namespace qx::print
