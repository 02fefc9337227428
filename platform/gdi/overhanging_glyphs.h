#pragma once
// Strings whose glyphs ink outside their place, for the tests of where text is drawn: an
// italic j left of its origin and an italic f past its advance (Liberation Serif Italic, for
// Times New Roman), and a combining mark that the face gives no room (DejaVu Sans draws it left
// of its origin, over the letter before). Each inks left of its origin.
#include <string>
#include <vector>

#include "platform/gdi/font.h"

namespace qx::gdi::test {

struct OverhangingText {
    FontRequest font;
    std::u16string text;
};

inline std::vector<OverhangingText> OverhangingTexts(LONG emHeight)
{
    return {{FontRequest{u"Times New Roman", emHeight, false, true}, u"jf"},
            {FontRequest{u"DejaVu Sans", emHeight}, u"\u0301"}};
}

} // namespace qx::gdi::test
