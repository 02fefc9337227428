/*
 * Reports which right-to-left scripts occur in a UTF-16 text by testing each code unit against a
 * table of block ranges. Names come out in order of first appearance, and they point at string
 * literals, so they outlive the text that was examined.
 */
#include "tools/qxprint/text_direction.h"

#include <algorithm>

namespace qx::print {
namespace {

// Both ends are inclusive, and one script may own several rows, as Arabic does.
struct ScriptBlock {
    char16_t first;
    char16_t last;
    const char* script;
};

// The blocks of the right-to-left scripts within 16 bits; those beyond print as boxes, and
// are told of as such.
constexpr ScriptBlock kRightToLeft[] = {
    {0x0590, 0x05FF, "Hebrew"},    {0x0600, 0x06FF, "Arabic"},  {0x0700, 0x074F, "Syriac"},
    {0x0750, 0x077F, "Arabic"},    {0x0780, 0x07BF, "Thaana"},  {0x07C0, 0x07FF, "N'Ko"},
    {0x0800, 0x083F, "Samaritan"}, {0x0840, 0x085F, "Mandaic"}, {0x0860, 0x086F, "Syriac"},
    {0x0870, 0x08FF, "Arabic"},    {0xFB1D, 0xFB4F, "Hebrew"},  {0xFB50, 0xFDFF, "Arabic"},
    {0xFE70, 0xFEFF, "Arabic"},
};

} // namespace

std::vector<const char*> RightToLeftScripts(std::u16string_view text)
{
    std::vector<const char*> scripts;
    // Surrogates (0xD800 to 0xDFFF) lie in no row, so characters beyond 16 bits add nothing.
    for (const char16_t c : text) {
        const auto block = std::find_if(std::begin(kRightToLeft), std::end(kRightToLeft),
                                        [c](const ScriptBlock& b) { return c >= b.first && c <= b.last; });
        if (block != std::end(kRightToLeft) && std::find(scripts.begin(), scripts.end(), block->script) == scripts.end())
            scripts.push_back(block->script);
    }
    return scripts;
}

} // namespace qx::print
