// The scripts told of as printed otherwise than written: by their marks, not their letters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/qxprint/document/text/shaped_scripts.h"

namespace {

std::vector<std::string> Scripts(std::u16string_view text)
{
    const std::vector<const char*> found = qx::print::UnshapedScripts(text);
    return {found.begin(), found.end()};
}

TEST(ShapedScripts, AScriptIsToldOfByTheSignsItPlacesJoinsOrStacks)
{
    const std::pair<std::u16string, std::vector<std::string>> cases[] = {
        {u"\u0915\u093F", {"Devanagari"}},                         // a vowel sign written before its letter
        {u"\u0928\u094D\u0926", {"Devanagari"}},                   // two letters joined by the virama
        {u"\u0915\u092E 12", {}},                                  // letters alone print as written
        {u"\u0995\u09C7 \u0B95\u0BC6 \u1000\u1031", {"Bengali", "Tamil", "Myanmar"}},
        {u"\u0E19\u0E35\u0E49", {"Thai"}},                         // a vowel above with a tone mark over it
        {u"\u0E17\u0E35\u0E48", {"Thai"}},                         // a tone mark over SARA II
        {u"\u0E19\u0E49\u0E33", {"Thai"}},                         // a tone mark over SARA AM's circle
        {u"\u0E04\u0E48\u0E33", {"Thai"}},
        {u"\u0E99\u0EC9\u0EB3", {"Lao"}},                          // the same in Lao
        {u"\u0E01\u0E38\u0E3A \u0EAB\u0EBC\u0EB8", {"Thai", "Lao"}}, // two signs below
        {u"\u0E19\u0E35 \u0E01\u0E48", {}},                        // one mark on each letter prints where it goes
        {u"\u0E1B\u0E39\u0E48 \u0E2D\u0E22\u0E39\u0E48", {}},      // a vowel below, a tone mark above
        {u"\u0E01\u0E48\u0E38 \u0EA2\u0EB9\u0EC8", {}},            // above then below; Lao below then above
        {u"\u0E01\u0E48 \u0E33 \u0E17\u0E33", {}},                 // SARA AM on a letter of its own, or after none
        {u"\u0E9A\u0EB1\u0EC9 \u0F40\u0F90 \u1780\u17D2\u1794", {"Lao", "Tibetan", "Khmer"}},
        {u"cafe\u0301 \u05E9\u05C1", {}},                          // marks of other scripts
    };
    for (const auto& [text, scripts] : cases)
        EXPECT_EQ(Scripts(text), scripts) << testing::PrintToString(scripts);
}

} // namespace
