/*
 * Collects the distinct characters of a text that cannot be printed, in order of first appearance,
 * and formats such a collection as a short list. Surrogate pairs count as unprintable without the
 * measure being asked, while control characters are passed over.
 */
#include "tools/qxprint/unprintable.h"

#include <algorithm>
#include <cstdio>

#include "tools/qxprint/text_layout.h"

namespace qx::print {
namespace {

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c < 0xDC00;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c < 0xE000;
}

} // namespace

std::vector<char32_t> UnprintableCharacters(std::u16string_view text, TextMeasure& measure)
{
    std::vector<char32_t> unprintable;
    const auto add = [&](char32_t c) {
        if (std::find(unprintable.begin(), unprintable.end(), c) == unprintable.end())
            unprintable.push_back(c);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            add(0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // Steps over the low half, which would otherwise be tested as a character of its own.
            ++i;
        } else if (c >= u' ' && !measure.HasGlyph(c)) {
            add(c);
        }
    }
    return unprintable;
}

std::string CharacterList(const std::vector<char32_t>& characters, size_t most)
{
    std::string list;
    for (size_t i = 0; i < characters.size() && i < most; ++i) {
        char code[16];
        // Pads to four digits but allows more: U+0041, U+1F600.
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(characters[i]));
        list += (list.empty() ? "" : ", ") + std::string(code);
    }
    // Five characters with a limit of 3 give three codes and " and 2 more".
    if (characters.size() > most)
        list += " and " + std::to_string(characters.size() - most) + " more";
    return list;
}

} // namespace qx::print
