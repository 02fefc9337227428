// The watermark colour model both ways.
#include <gtest/gtest.h>

#include "ui/settings/watermark/watermark_colours.h"

namespace {

TEST(WatermarkColours, ChoicesMakeTheirColoursAndColoursGiveTheirChoicesBack)
{
    struct Case {
        int hue, shade, dark;
        COLORREF colour;
    };
    const Case cases[] = {
        {0, 0, 0, 0xE8E8FF},  // light red: red 255, green and blue 232
        {0, 8, 0, 0x0000FF},  // pure red
        {3, 4, 0, 0xFFFF80},  // cyan at level 128
        {6, 1, 0, 0xE0E0E0},  // grey 224, the built-in watermarks' colour
        {6, 7, 1, 0x101010},  // dark grey for the preview
        {6, 8, 0, 0x000000},  // black
        {4, 2, 1, 0xFF6060},  // dark blue level 96
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hue " << c.hue << " shade " << c.shade << " dark " << c.dark);
        EXPECT_EQ(ColourFromChoice(c.hue, c.shade, c.dark), c.colour);
        if (c.dark)
            continue;
        int hue = -1, shade = -1;
        ChoiceFromColour(c.colour, &hue, &shade);
        EXPECT_EQ(hue, c.hue);
        EXPECT_EQ(shade, c.shade);
    }
    int hue = -1, shade = -1;
    ChoiceFromColour(0x123456, &hue, &shade);
    EXPECT_EQ(hue, 6) << "a colour of no hue and level is grey";
    EXPECT_EQ(shade, 8);
}

} // namespace
