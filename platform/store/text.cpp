/*
 * Converts names between UTF-16 and UTF-8 one code point at a time. A reader takes the next code
 * point and moves the index past it, an appender writes it in the other encoding, and the folded
 * form runs Upper between the two. Lone surrogates pass through both directions as ordinary values
 * below 0x10000. The conversion loops have no increment of their own: they end because each reader
 * advances by at least one unit.
 */
#include "platform/store/text.h"

#include <locale.h>
#include <wctype.h>

namespace qx::store {
namespace {

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Reads one code point (or a lone surrogate) starting at i and advances i.
char32_t NextCodePoint(std::u16string_view text, size_t& i)
{
    char32_t unit = text[i++];
    // The bounds test comes before the look at the next unit, so a high surrogate at the end is
    // returned alone. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (IsHighSurrogate(unit) && i < text.size() && IsLowSurrogate(text[i]))
        return 0x10000 + ((unit - 0xD800) << 10) + (text[i++] - 0xDC00);
    return unit;
}

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    // Ten bits go into each half: 0x1F600 becomes 0xF600, whose top bits 0x3D give D83D and low
    // bits 0x200 give DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

// The branch sets the byte count: U+00E9 takes two bytes, C3 A9. Surrogates fall in the three-byte
// branch, so a lone D800 becomes ED A0 80.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at i; a malformed byte becomes U+FFFD (the store never writes one).
char32_t NextUtf8(std::string_view text, size_t& i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // Only the lead byte is given up here and below, so reading resumes at the very next byte: E2
    // 41 yields U+FFFD and then "A".
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    // The shift leaves the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return cp;
}

locale_t UnicodeLocale()
{
    // Made once and kept for the life of the process, apart from whatever locale the program sets.
    // It is null when the system lacks C.UTF-8, and Upper then changes ASCII letters only.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

char32_t Upper(char32_t cp)
{
    if (cp < 0x80)
        return (cp >= 'a' && cp <= 'z') ? cp - 0x20 : cp;
    if (IsHighSurrogate(cp) || IsLowSurrogate(cp))
        return cp;
    locale_t locale = UnicodeLocale();
    return locale ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), locale)) : cp;
}

} // namespace

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        AppendUtf8(out, NextCodePoint(text, i));
    return out;
}

std::u16string FromUtf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        AppendUtf16(out, NextUtf8(text, i));
    return out;
}

std::string FoldedUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        AppendUtf8(out, Upper(NextCodePoint(text, i)));
    return out;
}

std::u16string_view View(LPCWSTR text)
{
    // The view borrows the caller's characters and must not outlive them.
    return text ? std::u16string_view(text) : std::u16string_view();
}

} // namespace qx::store
