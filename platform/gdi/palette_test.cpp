// Palettes and colour translation to a device palette.
#include "platform/gdi/palette.h"
#include "platform/win/last_error.h"

#include <gtest/gtest.h>

namespace qx::gdi {
namespace {

// A default PaletteSpec is already PAL_BGR, with no colours and no masks.
PaletteSpec Bgr()
{
    return {};
}

PaletteSpec Indexed(std::vector<ULONG> colours)
{
    PaletteSpec desc;
    desc.mode = PAL_INDEXED;
    desc.colours = std::move(colours);
    return desc;
}

// Masks are given as they lie in the pixel: 0x7C00, 0x03E0 and 0x001F are three 5-bit channels.
PaletteSpec Bitfields(ULONG red, ULONG green, ULONG blue)
{
    PaletteSpec desc;
    desc.mode = PAL_BITFIELDS;
    desc.redMask = red;
    desc.greenMask = green;
    desc.blueMask = blue;
    return desc;
}

TEST(ColourTranslation, SourceColoursBecomeDeviceColours)
{
    PaletteSpec rgb;
    rgb.mode = PAL_RGB;
    // Each row gives the flags expected from the constructor and one colour before and after.
    // Index 7 lies past a two-entry palette and becomes 0. In the 565 row, 0x03E0 under the mask
    // 0x07E0 is 31 of 63, and (31 * 255 + 31) / 63 = 125, which is 0x7D in the green byte.
    const struct {
        const char* name;
        PaletteSpec source;
        PaletteSpec destination;
        FLONG flags;
        ULONG in;
        ULONG out;
    } cases[] = {
        {"index", Indexed({0x000000, 0x123456}), Bgr(), XO_TABLE, 1, 0x123456},
        {"index past the palette", Indexed({0x000000, 0x123456}), Bgr(), XO_TABLE, 7, 0},
        {"index to RGB", Indexed({0x000000, 0x123456}), rgb, XO_TABLE, 1, 0x563412},
        {"555 red", Bitfields(0x7C00, 0x03E0, 0x001F), Bgr(), 0, 0x7C00, 0xFF0000},
        {"555 green", Bitfields(0x7C00, 0x03E0, 0x001F), Bgr(), 0, 0x03E0, 0x00FF00},
        {"555 blue", Bitfields(0x7C00, 0x03E0, 0x001F), Bgr(), 0, 0x001F, 0x0000FF},
        {"565 takes 0x03E0 for half a green", Bitfields(0xF800, 0x07E0, 0x001F), Bgr(), 0, 0x03E0, 0x007D00},
        {"BGR to BGR", Bgr(), Bgr(), XO_TRIVIAL, 0x112233, 0x112233},
        {"BGR to RGB", Bgr(), rgb, 0, 0x112233, 0x332211},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since every row fails on the same lines.
        SCOPED_TRACE(c.name);
        Xlate xlate(c.source, c.destination);
        EXPECT_EQ(xlate.flXlate, c.flags);
        EXPECT_EQ(xlate.iSrcType, c.source.mode);
        EXPECT_EQ(xlate.iDstType, c.destination.mode);
        // Goes through the exported function rather than Translate, so the lookup of the
        // registered object is tested as well.
        EXPECT_EQ(XLATEOBJ_iXlate(&xlate, c.in), c.out);
    }
}

TEST(ColourTranslation, IndexedSourceHasItsTableAndPalette)
{
    Xlate xlate(Indexed({0x000000, 0xFFFFFF, 0xFF0000}), Bgr());
    // Stops the test if the count is wrong, because the next line reads the third entry.
    ASSERT_EQ(xlate.cEntries, 3u);
    EXPECT_EQ(xlate.pulXlate[2], 0xFF0000u);
    EXPECT_EQ(XLATEOBJ_cGetPalette(&xlate, XO_SRCPALETTE, 0, nullptr), 3u);
    // Deliberately one entry shorter than the palette, to show that the copy stops at the caller's
    // count.
    ULONG colours[2] = {};
    EXPECT_EQ(XLATEOBJ_cGetPalette(&xlate, XO_SRCPALETTE, 2, colours), 2u);
    EXPECT_EQ(colours[1], 0xFFFFFFu);
    // The destination is a BGR palette, which has no colour list to copy.
    EXPECT_EQ(XLATEOBJ_cGetPalette(&xlate, XO_DESTPALETTE, 2, colours), 0u);

    Xlate trueColour(Bgr(), Bgr());
    EXPECT_EQ(trueColour.cEntries, 0u);
    EXPECT_EQ(XLATEOBJ_cGetPalette(&trueColour, XO_SRCPALETTE, 2, colours), 0u);
    // A record that is not part of an Xlate was never registered, so the call refuses it.
    XLATEOBJ foreign{};
    EXPECT_EQ(XLATEOBJ_cGetPalette(&foreign, XO_SRCPALETTE, 2, colours), 0u);
}

TEST(Palettes, CreatedByModeAndDeletedOnce)
{
    ULONG colours[] = {0x000000, 0xFFFFFF};
    HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 2, colours, 0, 0, 0);
    // An assertion rather than an expectation, because the palette found for this handle is
    // dereferenced next.
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(Palette::Find(indexed)->desc.colours.size(), 2u);
    // Modes other than indexed accept a zero count and a null colour pointer.
    HPALETTE device = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(Palette::Find(device)->desc.mode, PAL_BGR);

    // Three refusals: an indexed palette with no entries, one with no colour array, and a mode the
    // engine does not accept.
    EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, colours, 0, 0, 0), nullptr);
    EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 2, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(EngCreatePalette(0x40, 0, nullptr, 0, 0, 0), nullptr);

    EXPECT_TRUE(EngDeletePalette(indexed));
    // The first deletion took the handle out of the registry, so the second finds nothing and does
    // not touch freed memory.
    EXPECT_FALSE(EngDeletePalette(indexed));
    EXPECT_TRUE(EngDeletePalette(device));
}

} // namespace
} // namespace qx::gdi
