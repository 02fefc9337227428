#include "tools/qxprint/document/shaped_scripts.h"

#include <algorithm>
#include <iterator>

#include <utf8proc.h>

namespace qx::print {
namespace {

struct ScriptBlock {
    char16_t first;
    char16_t last;
    const char* script;
    // Only a mark after another mark prints otherwise than written.
    bool stackingOnly;
};

// The main Unicode blocks of the scripts whose written form moves, joins or stacks what is
// stored. Their letters alone print as written; their combining marks are where a shaping
// engine does its work, which the driver's text drawing does not have:
// - the Indic scripts (Devanagari to Sinhala), Tibetan, Myanmar and Khmer: vowel signs written
//   before or around their letter (U+093F, U+09C7, U+09CB, U+1031, U+17C1), and the sign that
//   joins two letters into one (virama U+094D, coeng U+17D2, Myanmar's U+1039) or the letter
//   written below another (Tibetan's subjoined letters), each a mark after the letter;
// - Thai and Lao store their vowels in written order, and a mark alone on its letter prints
//   where it goes: only marks that stack on one letter (a vowel above, then a tone mark) need
//   the one raised over the other.
constexpr ScriptBlock kShaped[] = {
    {0x0900, 0x097F, "Devanagari", false}, {0x0980, 0x09FF, "Bengali", false}, {0x0A00, 0x0A7F, "Gurmukhi", false},
    {0x0A80, 0x0AFF, "Gujarati", false},   {0x0B00, 0x0B7F, "Oriya", false},   {0x0B80, 0x0BFF, "Tamil", false},
    {0x0C00, 0x0C7F, "Telugu", false},     {0x0C80, 0x0CFF, "Kannada", false}, {0x0D00, 0x0D7F, "Malayalam", false},
    {0x0D80, 0x0DFF, "Sinhala", false},    {0x0E00, 0x0E7F, "Thai", true},     {0x0E80, 0x0EFF, "Lao", true},
    {0x0F00, 0x0FFF, "Tibetan", false},    {0x1000, 0x109F, "Myanmar", false}, {0x1780, 0x17FF, "Khmer", false},
};

bool IsMark(char16_t c)
{
    const utf8proc_category_t category = utf8proc_category(c);
    return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC || category == UTF8PROC_CATEGORY_ME;
}

} // namespace

std::vector<const char*> UnshapedScripts(std::u16string_view text)
{
    std::vector<const char*> scripts;
    bool afterMark = false;
    for (const char16_t c : text) {
        const bool mark = IsMark(c);
        const auto block = std::find_if(std::begin(kShaped), std::end(kShaped),
                                        [c](const ScriptBlock& b) { return c >= b.first && c <= b.last; });
        if (mark && block != std::end(kShaped) && (!block->stackingOnly || afterMark) &&
            std::find(scripts.begin(), scripts.end(), block->script) == scripts.end())
            scripts.push_back(block->script);
        afterMark = mark;
    }
    return scripts;
}

} // namespace qx::print
