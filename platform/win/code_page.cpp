/*
 * Converts between UTF-16, UTF-8 and code page 1252. UTF-8 and UTF-16 input is read by a decoder
 * that takes one character and advances a position; an appender then writes it in the target form,
 * and a Surrogates value selects the lenient or the lossless variant. The two extern functions put
 * Windows calling rules around this: CheckArguments settles the input length, the code page
 * selects a conversion, and DeliverOutput copies the result or reports its size. Text is converted
 * in full before the target is touched, so a buffer that is too small stays unwritten.
 */
#include "platform/win/code_page.h"

#include "platform/win/last_error.h"

#include <array>
#include <cstring>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Whether unpaired surrogates pass through a conversion (the lossless forms) or become U+FFFD.
enum class Surrogates { Replace, Keep };

// Continuation bytes have the bit form 10xxxxxx, which no ASCII or lead byte shares, so a
// sequence's start can be found by stepping back over them.
bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Valid range of the second byte of a sequence led by `lead`; rules out overlong forms,
// values past U+10FFFF and, unless kept, encoded surrogates.
std::pair<unsigned char, unsigned char> SecondByteRange(unsigned char lead, Surrogates surrogates)
{
    // After 0xE0 a second byte below 0xA0 would give a value under 0x800, which fits in two bytes;
    // after 0xF0 one below 0x90 would give a value under 0x10000. After 0xED anything above 0x9F
    // reaches 0xD800, the first surrogate, and after 0xF4 anything above 0x8F passes U+10FFFF.
    switch (lead) {
    case 0xE0: return {0xA0, 0xBF};
    case 0xED: return {0x80, static_cast<unsigned char>(surrogates == Surrogates::Keep ? 0xBF : 0x9F)};
    case 0xF0: return {0x90, 0xBF};
    case 0xF4: return {0x80, 0x8F};
    default: return {0x80, 0xBF};
    }
}

// 0 means the byte cannot start a sequence: a continuation byte, 0xC0 or 0xC1, which could only
// lead overlong forms, or 0xF5 and above, which would pass U+10FFFF.
int SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Decodes one character at `pos`, advancing past it; a malformed sequence yields U+FFFD
// and advances past its maximal valid prefix (at least one byte).
char32_t DecodeUtf8(std::string_view text, size_t& pos, Surrogates surrogates)
{
    const auto lead = static_cast<unsigned char>(text[pos++]);
    const int length = SequenceLength(lead);
    if (length == 1)
        return lead;
    if (length == 0)
        return kReplacement;
    // Keeps the payload bits of the lead byte. For 0xE2, length 3, the mask is 0x0F and leaves 2;
    // the bytes 0x82 and 0xAC then make it 0x82 and 0x20AC.
    char32_t value = lead & (0xFF >> (length + 1));
    const auto [low, high] = SecondByteRange(lead, surrogates);
    for (int i = 1; i < length; ++i) {
        if (pos >= text.size())
            return kReplacement;
        const auto byte = static_cast<unsigned char>(text[pos]);
        // The offending byte is not consumed, so the next call reads it as a lead of its own: 0xE2
        // 0x82 followed by "z" gives U+FFFD and then "z".
        if (i == 1 ? (byte < low || byte > high) : !IsContinuation(byte))
            return kReplacement;
        value = (value << 6) | (byte & 0x3F);
        ++pos;
    }
    return value;
}

void AppendUtf16(std::u16string& out, char32_t value)
{
    // A surrogate kept by the decoder is also below 0x10000 and goes out as the single unit it
    // was.
    if (value < 0x10000) {
        out.push_back(static_cast<char16_t>(value));
        return;
    }
    // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower ten, 0x200, give
    // 0xDE00.
    value -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
}

// Decodes one code point at `pos`, advancing past it; an unpaired surrogate yields U+FFFD
// unless kept.
char32_t DecodeUtf16(std::u16string_view text, size_t& pos, Surrogates surrogates)
{
    const char16_t unit = text[pos++];
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    // The bounds test has to come before text[pos] is read. The unit after an unpaired lead is
    // left in place, so 0xD800 followed by "b" loses only the surrogate.
    if (unit >= 0xDC00 || pos >= text.size() || text[pos] < 0xDC00 || text[pos] > 0xDFFF)
        return surrogates == Surrogates::Keep ? unit : kReplacement;
    const char16_t trail = text[pos++];
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (trail - 0xDC00);
}

// Takes the shortest form for the value: U+00E9 becomes 0xC3 0xA9. Surrogates are not filtered
// here but written as three bytes, 0xD800 as 0xED 0xA0 0x80, so a lenient conversion relies on
// DecodeUtf16 having replaced them.
void AppendUtf8(std::string& out, char32_t value)
{
    if (value < 0x80) {
        out.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (value >> 6)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (value >> 12)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (value >> 18)));
        out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
}

// Bytes 0x80..0x9F of code page 1252; the five unassigned bytes map to the C1 controls.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Values from 0x80 to 0x9F count only when the table holds them: U+0081 becomes byte 0x81, but
// U+0080 is refused because that byte means U+20AC. On false, `out` is left unset.
bool Cp1252FromUnicode(char32_t value, char& out)
{
    if (value < 0x80 || (value >= 0xA0 && value <= 0xFF)) {
        out = static_cast<char>(value);
        return true;
    }
    for (size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] == value) {
            out = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

bool IsUtf8CodePage(UINT codePage)
{
    return codePage == CP_ACP || codePage == CP_UTF8;
}

// Length of a Windows-style input: -1 means "up to and including the terminator".
template <class Char>
bool InputLength(const Char* source, int declared, size_t& length)
{
    if (!source || declared == 0 || declared < -1)
        return false;
    // With -1 the terminator is part of the input and gets converted too, so "abc" has length 4. A
    // positive count is taken as it stands, and no terminator is looked for.
    length = declared == -1 ? std::char_traits<Char>::length(source) + 1 : static_cast<size_t>(declared);
    return true;
}

// The checks both conversions make: the input and its length, the output buffer and the
// flags (none is taken). False, with the last error set, when the call cannot go on.
template <class SourceChar, class TargetChar>
bool CheckArguments(const SourceChar* source, int declared, const TargetChar* target, int capacity, DWORD flags,
                    size_t& length)
{
    // A null target is accepted only with capacity 0, the request for the size. `length` is set
    // once InputLength succeeds, so callers may use it only after true.
    if (!InputLength(source, declared, length) || capacity < 0 || (capacity > 0 && !target)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (flags != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return false;
    }
    return true;
}

// Windows output rules: capacity 0 asks for the size; too small a buffer fails.
template <class Char>
int DeliverOutput(const std::basic_string<Char>& converted, Char* target, int capacity)
{
    // The result is returned as an int, so the size has to be checked before the cast below.
    if (converted.size() > static_cast<size_t>(INT32_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int needed = static_cast<int>(converted.size());
    if (capacity == 0)
        return needed;
    if (needed > capacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // No terminator is added: the output ends in one only if the converted input did.
    std::memcpy(target, converted.data(), converted.size() * sizeof(Char));
    return needed;
}

std::u16string FromUtf8(std::string_view utf8, Surrogates surrogates)
{
    std::u16string out;
    // Enough for the whole result: each decoded character uses at least one byte and gives one
    // unit, or four bytes and two units.
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();)
        AppendUtf16(out, DecodeUtf8(utf8, pos, surrogates));
    return out;
}

std::string ToUtf8(std::u16string_view utf16, Surrogates surrogates)
{
    std::string out;
    // Only a starting size, as one unit can need three bytes (U+20AC does); the string grows when
    // it must.
    out.reserve(utf16.size());
    for (size_t pos = 0; pos < utf16.size();)
        AppendUtf8(out, DecodeUtf16(utf16, pos, surrogates));
    return out;
}

} // namespace

namespace qx {

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    return FromUtf8(utf8, Surrogates::Replace);
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    return ToUtf8(utf16, Surrogates::Replace);
}

std::string Utf16ToUtf8Lossless(std::u16string_view utf16)
{
    return ToUtf8(utf16, Surrogates::Keep);
}

std::u16string Utf8ToUtf16Lossless(std::string_view utf8)
{
    return FromUtf8(utf8, Surrogates::Keep);
}

size_t WholeCharacterPrefixLength(std::string_view text, size_t limit)
{
    if (limit >= text.size())
        return text.size();
    // text[limit] is the first byte left out. If it is a continuation byte the cut falls inside a
    // sequence, so the limit moves back to the lead byte, which is then left out as well.
    while (limit > 0 && IsContinuation(static_cast<unsigned char>(text[limit])))
        --limit;
    return limit;
}

size_t WholeCharacterPrefixLength(std::u16string_view text, size_t limit)
{
    if (limit >= text.size())
        return text.size();
    // The cut splits a pair only when the last unit kept is a lead surrogate and the first one
    // left out is a trail; then the lead is dropped too.
    const bool splitsPair = limit > 0 && text[limit] >= 0xDC00 && text[limit] <= 0xDFFF &&
                            text[limit - 1] >= 0xD800 && text[limit - 1] <= 0xDBFF;
    return splitsPair ? limit - 1 : limit;
}

std::u16string Cp1252ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Outside 0x80..0x9F a byte equals its Unicode value, so 0xE9 stays U+00E9 while 0x80
        // becomes U+20AC through the table.
        out.push_back(byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte);
    }
    return out;
}

std::string Utf16ToCp1252(std::u16string_view utf16, char replacement, bool* replaced)
{
    std::string out;
    out.reserve(utf16.size());
    bool any = false;
    for (size_t pos = 0; pos < utf16.size();) {
        char c;
        // A surrogate pair is decoded as one character and so costs one replacement. An unpaired
        // surrogate arrives as U+FFFD, which the code page lacks, and is replaced as well.
        if (!Cp1252FromUnicode(DecodeUtf16(utf16, pos, Surrogates::Replace), c)) {
            c = replacement;
            any = true;
        }
        out.push_back(c);
    }
    if (replaced)
        *replaced = any;
    return out;
}

} // namespace qx

extern "C" int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes,
                                   LPWSTR target, int targetChars)
{
    return qx::CatchToLastError(0, [&] {
        size_t length = 0;
        if (!CheckArguments(source, sourceBytes, target, targetChars, flags, length))
            return 0;
        const std::string_view text(source, length);
        if (IsUtf8CodePage(codePage))
            return DeliverOutput(qx::Utf8ToUtf16(text), target, targetChars);
        if (codePage == CP_WINDOWS_1252)
            return DeliverOutput(qx::Cp1252ToUtf16(text), target, targetChars);
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    });
}

extern "C" int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceChars, LPSTR target,
                                   int targetBytes, LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
    return qx::CatchToLastError(0, [&] {
        size_t length = 0;
        if (!CheckArguments(source, sourceChars, target, targetBytes, flags, length))
            return 0;
        const std::u16string_view text(source, length);
        if (IsUtf8CodePage(codePage)) {
            // UTF-8 can write every character, so a default character has no use there and asking
            // for one is an error, as on Windows.
            if (defaultChar || usedDefaultChar) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            return DeliverOutput(qx::Utf16ToUtf8(text), target, targetBytes);
        }
        if (codePage == CP_WINDOWS_1252) {
            bool replaced = false;
            const std::string converted = qx::Utf16ToCp1252(text, defaultChar ? *defaultChar : '?', &replaced);
            // Set before the output is delivered, so the caller learns of replacements even from a
            // size request or when the buffer is too small.
            if (usedDefaultChar)
                *usedDefaultChar = replaced ? TRUE : FALSE;
            return DeliverOutput(converted, target, targetBytes);
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    });
}
