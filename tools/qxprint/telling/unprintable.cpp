/*
 * Finds the characters of a text that will not be seen as themselves on paper, and writes them as
 * code points. Within 16 bits the two searches exclude each other: one wants characters without a
 * glyph, the other characters that have one. Both go through the text in order and look through
 * the result so far before adding, which keeps each character once.
 */
#include "tools/qxprint/telling/unprintable.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "tools/qxprint/document/text/text_layout.h"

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

// The characters within 16 bits that Unicode keeps out of sight unless a program shows them
// (its default ignorable code points), but the soft hyphen. Those beyond print as two boxes,
// a UTF-16 unit at a time, and are told of as such.
constexpr std::pair<char16_t, char16_t> kInvisible[] = {
    {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5}, {0x180B, 0x180F},
    {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164}, {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8},
};

bool IsInvisible(char16_t c)
{
    return std::any_of(std::begin(kInvisible), std::end(kInvisible),
                       [c](const auto& range) { return c >= range.first && c <= range.second; });
}

} // namespace

std::vector<char32_t> InvisibleCharacters(std::u16string_view text, TextMeasure& measure)
{
    std::vector<char32_t> invisible;
    // Goes by UTF-16 unit. The table has no surrogates, so both halves of a pair are passed over
    // here.
    for (const char16_t c : text)
        if (IsInvisible(c) && std::find(invisible.begin(), invisible.end(), c) == invisible.end() && measure.HasGlyph(c))
            invisible.push_back(c);
    return invisible;
}

std::vector<char32_t> UnprintableCharacters(std::u16string_view text, TextMeasure& measure)
{
    std::vector<char32_t> unprintable;
    const auto add = [&](char32_t c) {
        if (std::find(unprintable.begin(), unprintable.end(), c) == unprintable.end())
            unprintable.push_back(c);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // The bounds test comes before the next unit is read, so a high surrogate at the end of
        // the text is handled as a single unit below.
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // For D83D DE00: 0x3D shifted by 10 is 0xF400, plus 0x200 and 0x10000 makes U+1F600.
            // The step after it skips the low half, which would otherwise be looked at again
            // alone.
            add(0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= u' ' && !measure.HasGlyph(c)) {
            // A surrogate without its partner can end up here, and is then listed by its own
            // value.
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
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(characters[i]));
        list += (list.empty() ? "" : ", ") + std::string(code);
    }
    // With 25 characters and a limit of 20, the list shows twenty codes and ends in "and 5 more".
    if (characters.size() > most)
        list += " and " + std::to_string(characters.size() - most) + " more";
    return list;
}

} // namespace qx::print
