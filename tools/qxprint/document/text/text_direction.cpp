#include "tools/qxprint/document/text/text_direction.h"

#include <algorithm>

namespace qx::print {
namespace {

struct ScriptLetters {
    char16_t first;
    char16_t last;
    const char* script;
};

// The letters of the right-to-left scripts within 16 bits (of Unicode 14: letters whose
// direction is right to left), by script. Their marks, digits, punctuation and format
// characters, and a byte-order mark, go with the text around them and make none of it
// right to left; the letters beyond 16 bits print as boxes and are told of as such.
constexpr ScriptLetters kRightToLeft[] = {
    {0x05D0, 0x05EA, "Hebrew"}, {0x05EF, 0x05F2, "Hebrew"}, {0x0620, 0x064A, "Arabic"},
    {0x066E, 0x066F, "Arabic"}, {0x0671, 0x06D3, "Arabic"}, {0x06D5, 0x06D5, "Arabic"},
    {0x06E5, 0x06E6, "Arabic"}, {0x06EE, 0x06EF, "Arabic"}, {0x06FA, 0x06FC, "Arabic"},
    {0x06FF, 0x06FF, "Arabic"}, {0x0710, 0x0710, "Syriac"}, {0x0712, 0x072F, "Syriac"},
    {0x074D, 0x074F, "Syriac"}, {0x0750, 0x077F, "Arabic"}, {0x0780, 0x07A5, "Thaana"},
    {0x07B1, 0x07B1, "Thaana"}, {0x07CA, 0x07EA, "N'Ko"}, {0x07F4, 0x07F5, "N'Ko"}, {0x07FA, 0x07FA, "N'Ko"},
    {0x0800, 0x0815, "Samaritan"}, {0x081A, 0x081A, "Samaritan"}, {0x0824, 0x0824, "Samaritan"},
    {0x0828, 0x0828, "Samaritan"}, {0x0840, 0x0858, "Mandaic"}, {0x0860, 0x086A, "Syriac"},
    {0x0870, 0x0887, "Arabic"}, {0x0889, 0x088E, "Arabic"}, {0x08A0, 0x08C9, "Arabic"},
    {0xFB1D, 0xFB1D, "Hebrew"}, {0xFB1F, 0xFB28, "Hebrew"}, {0xFB2A, 0xFB36, "Hebrew"},
    {0xFB38, 0xFB3C, "Hebrew"}, {0xFB3E, 0xFB3E, "Hebrew"}, {0xFB40, 0xFB41, "Hebrew"},
    {0xFB43, 0xFB44, "Hebrew"}, {0xFB46, 0xFB4F, "Hebrew"}, {0xFB50, 0xFBB1, "Arabic"},
    {0xFBD3, 0xFD3D, "Arabic"}, {0xFD50, 0xFD8F, "Arabic"}, {0xFD92, 0xFDC7, "Arabic"},
    {0xFDF0, 0xFDFB, "Arabic"}, {0xFE70, 0xFE74, "Arabic"}, {0xFE76, 0xFEFC, "Arabic"},
};

} // namespace

std::vector<const char*> RightToLeftScripts(std::u16string_view text)
{
    std::vector<const char*> scripts;
    for (const char16_t c : text) {
        const auto letters = std::find_if(std::begin(kRightToLeft), std::end(kRightToLeft),
                                        [c](const ScriptLetters& l) { return c >= l.first && c <= l.last; });
        if (letters != std::end(kRightToLeft) && std::find(scripts.begin(), scripts.end(), letters->script) == scripts.end())
            scripts.push_back(letters->script);
    }
    return scripts;
}

} // namespace qx::print
