#include "tools/qxprint/document/text/shaped_scripts.h"

#include <algorithm>
#include <iterator>

#include <utf8proc.h>

namespace qx::print {
namespace {

struct ScriptBlock {
    char16_t first;
    char16_t last;
    const char* script;
    // Only signs stacked on one side of a letter print otherwise than written.
    bool stackingOnly;
};

// The main Unicode blocks of the scripts whose written form moves, joins or stacks what is
// stored. Their letters alone print as written; their combining marks are where a shaping
// engine does its work, which the driver's text drawing does not have:
// - the Indic scripts (Devanagari to Sinhala), Tibetan, Myanmar and Khmer: vowel signs written
//   before or around their letter (U+093F, U+09C7, U+09CB, U+1031, U+17C1), and the sign that
//   joins two letters into one (virama U+094D, coeng U+17D2, Myanmar's U+1039) or the letter
//   written below another (Tibetan's subjoined letters), each a mark after the letter;
// - Thai and Lao store their vowels in written order, and one sign above and one below a
//   letter each print where they go: only signs that stack on one side of a letter (a vowel
//   above, then a tone mark) need the one raised over the other.
constexpr ScriptBlock kShaped[] = {
    {0x0900, 0x097F, "Devanagari", false}, {0x0980, 0x09FF, "Bengali", false}, {0x0A00, 0x0A7F, "Gurmukhi", false},
    {0x0A80, 0x0AFF, "Gujarati", false},   {0x0B00, 0x0B7F, "Oriya", false},   {0x0B80, 0x0BFF, "Tamil", false},
    {0x0C00, 0x0C7F, "Telugu", false},     {0x0C80, 0x0CFF, "Kannada", false}, {0x0D00, 0x0D7F, "Malayalam", false},
    {0x0D80, 0x0DFF, "Sinhala", false},    {0x0E00, 0x0E7F, "Thai", true},     {0x0E80, 0x0EFF, "Lao", true},
    {0x0F00, 0x0FFF, "Tibetan", false},    {0x1000, 0x109F, "Myanmar", false}, {0x1780, 0x17FF, "Khmer", false},
};

const ScriptBlock* BlockOf(char16_t c)
{
    const auto block = std::find_if(std::begin(kShaped), std::end(kShaped),
                                    [c](const ScriptBlock& b) { return c >= b.first && c <= b.last; });
    return block == std::end(kShaped) ? nullptr : block;
}

bool IsMark(char16_t c)
{
    const utf8proc_category_t category = utf8proc_category(c);
    return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC || category == UTF8PROC_CATEGORY_ME;
}

// The Thai and Lao marks written below their letter: SARA U, SARA UU and PHINTHU (U+0E38-0E3A),
// Lao's U, UU and Pali virama (U+0EB8-0EBA) and semivowel LO (U+0EBC). Every other mark of the
// two scripts is written above.
bool SitsBelow(char16_t c)
{
    return (c >= 0x0E38 && c <= 0x0E3A) || (c >= 0x0EB8 && c <= 0x0EBA) || c == 0x0EBC;
}

// SARA AM (Thai U+0E33, Lao U+0EB3) is a letter, but its circle (NIKHAHIT, the first half of
// its compatibility decomposition) is written over the letter before it.
bool CirclesLetterBefore(char16_t c)
{
    return c == 0x0E33 || c == 0x0EB3;
}

// The Thai and Lao signs met so far on the letter being read, by side.
struct LetterSigns {
    bool above = false;
    bool below = false;
};

// Whether the Thai or Lao character stacks on a sign already on its letter's side.
bool StacksOnLetter(char16_t c, bool mark, LetterSigns& signs)
{
    if (!mark)
        return CirclesLetterBefore(c) && signs.above;
    bool& side = SitsBelow(c) ? signs.below : signs.above;
    const bool taken = side;
    side = true;
    return taken;
}

} // namespace

std::vector<const char*> UnshapedScripts(std::u16string_view text)
{
    std::vector<const char*> scripts;
    LetterSigns signs;
    for (const char16_t c : text) {
        const bool mark = IsMark(c);
        const ScriptBlock* block = BlockOf(c);
        const bool unshaped = block && (block->stackingOnly ? StacksOnLetter(c, mark, signs) : mark);
        if (!mark)
            signs = {};
        if (unshaped && std::find(scripts.begin(), scripts.end(), block->script) == scripts.end())
            scripts.push_back(block->script);
    }
    return scripts;
}

} // namespace qx::print
