// The texts of the preview: paper measurements, the paper-size boxes, paper and layout names.
#include <gtest/gtest.h>

#include "ui/preview/preview_items.h"

namespace qx::preview::test {
namespace {

// A Letter sheet at 300 dots per inch: 2550 / 300 = 8.5 and 3300 / 300 = 11. The printable area is
// 8 x 10.5 inches, and units 1 selects inches. Fields not set here are zero, so each test starts
// from a plain portrait record.
CPreviewSettings Letter()
{
    CPreviewSettings s{};
    s.units = 1;
    s.documentPaperCode = s.outputPaperCode = 1;
    s.documentWidth = s.outputWidth = 2550;
    s.documentHeight = s.outputHeight = 3300;
    s.printableWidth = 2400;
    s.printableHeight = 3150;
    return s;
}

TEST(PreviewTexts, PaperMeasuresInBothUnits)
{
    // Values are rounded to the nearest, not cut: 2553 / 300 = 8.51, and 2550 dots are 215.9 mm,
    // shown as 216. The ends of the 16-bit range are included; 65535 dots are 5548.6 mm.
    const struct {
        uint16_t dots;
        const char16_t* inches;
        const char16_t* millimetres;
    } cases[] = {{2550, u"8.50", u"216"}, {3300, u"11.00", u"279"}, {2480, u"8.27", u"210"}, {3507, u"11.69", u"297"},
                 {2551, u"8.50", u"216"}, {2553, u"8.51", u"216"}, {15, u"0.05", u"1"},     {1, u"0.00", u"0"},
                 {0, u"0.00", u"0"},      {65535, u"218.45", u"5549"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatPaperMeasure(c.dots, 1), c.inches) << c.dots;
        EXPECT_EQ(FormatPaperMeasure(c.dots, 0), c.millimetres) << c.dots;
    }
}

TEST(PreviewTexts, PaperSizeBoxes)
{
    CPreviewSettings s = Letter();
    EXPECT_EQ(DocumentBoxText(&s), u"8.50 x 11.00 in");
    // Changes to the record build up from here: the turned sheet swaps the sides, and the last
    // check adds millimetres to that.
    s.sheetOrientation = 1;
    EXPECT_EQ(DocumentBoxText(&s), u"11.00 x 8.50 in");
    s.units = 0;
    EXPECT_EQ(OutputBoxText(&s), u"279 x 216 mm");

    // Starting from a portrait sheet, even indexes turn the output size and odd ones keep it.
    const struct {
        int32_t nupIndex;
        const char16_t* text;
    } nup[] = {{0, u"11.00 x 8.50 in"}, {1, u"8.50 x 11.00 in"}, {2, u"11.00 x 8.50 in"}, {3, u"8.50 x 11.00 in"},
               {4, u"11.00 x 8.50 in"}, {5, u"8.50 x 11.00 in"}};
    for (const auto& c : nup) {
        // A new record for each case, so no index affects the next.
        CPreviewSettings n = Letter();
        n.pictureKind = PK_NUP;
        n.nupIndex = c.nupIndex;
        EXPECT_EQ(OutputBoxText(&n), c.text) << c.nupIndex;
    }
}

TEST(PreviewTexts, PosterSizesInTheOutputBoxAndTheLayoutText)
{
    CPreviewSettings s = Letter();
    s.pictureKind = PK_POSTER;
    // Index 0 is two printable areas each way: 2 x 8 by 2 x 10.5 inches. Index 1 is three each
    // way, 24 by 31.5.
    EXPECT_EQ(OutputBoxText(&s), u"16.00 x 21.00 in");
    s.units = 0;
    EXPECT_EQ(OutputBoxText(&s), u"406 x 533 mm") << "the box follows the record's unit";
    s.units = 1;
    s.posterIndex = 1;
    EXPECT_EQ(OutputBoxText(&s), u"24.00 x 31.50 in");
    s.sheetOrientation = 1;
    EXPECT_EQ(OutputBoxText(&s), u"31.50 x 24.00 in");

    // Two tiles: the printable height by twice its width, unless the halves of the document
    // are the output sheets exactly.
    CPreviewSettings two = Letter();
    two.pictureKind = PK_POSTER;
    // 3150 dots are 10.5 inches, and twice 2400 are 16.
    two.posterIndex = 4;
    EXPECT_EQ(OutputBoxText(&two), u"10.50 x 16.00 in");
    // Half of 5100 is 2550, so each half measures 3300 x 2550, an output sheet on its side; this
    // reaches the special case.
    two.documentWidth = 3300;
    two.documentHeight = 5100;
    EXPECT_EQ(OutputBoxText(&two), u"11.00 x 15.50 in");
    two.posterIndex = 7;
    EXPECT_EQ(OutputBoxText(&two), u"8.50 x 11.00 in") << "other indexes keep the plain text";
}

// Duplex and mirror matter for the normal kind, where mirror wins over duplex; the scale case sets
// both and still gets the same id as fit.
TEST(PreviewTexts, LayoutAndQualityTextIds)
{
    const struct {
        int32_t kind;
        int32_t duplex;
        int32_t mirror;
        WORD id;
    } cases[] = {{PK_NORMAL, 0, 0, 3469}, {PK_NORMAL, 1, 0, 3466}, {PK_NORMAL, 1, 1, 3467}, {PK_NORMAL, 0, 1, 3467},
                 {PK_FIT, 0, 0, 3462},    {PK_SCALE, 1, 1, 3462},  {PK_BANNER, 0, 0, 3468}, {PK_POSTER, 0, 0, 4057},
                 {PK_NUP, 0, 0, 4058},    {PK_BOOKLET, 0, 0, 3465}};
    for (const auto& c : cases) {
        WORD id = 0;
        EXPECT_TRUE(LayoutTextId(c.kind, &id, c.duplex, c.mirror));
        EXPECT_EQ(id, c.id) << c.kind;
    }
    // An unknown kind has to return false and leave the caller's id as it was.
    WORD untouched = 77;
    EXPECT_FALSE(LayoutTextId(7, &untouched, 0, 0));
    EXPECT_EQ(untouched, 77);
    EXPECT_EQ(QualityTextId(0), 866);
    EXPECT_EQ(QualityTextId(1), 864);
    EXPECT_EQ(QualityTextId(2), 865);
    // An unknown level gets the same text as level 1.
    EXPECT_EQ(QualityTextId(-3), 864);
}

// A result of 1 means inches and 0 millimetres, as in the units field: code 1, Letter, gives
// inches and code 9, A4, millimetres.
TEST(PreviewTexts, PaperUnitsByCode)
{
    for (uint16_t code : {1, 3, 5, 6, 7, 20, 37, 263, 266, 267, 268, 275, 282, 291, 293})
        EXPECT_EQ(PaperUnitsForCode(code), 1) << code;
    for (uint16_t code : {8, 9, 11, 12, 13, 24, 27, 28, 31, 269, 270, 276, 283, 287, 289, 292})
        EXPECT_EQ(PaperUnitsForCode(code), 0) << code;
}

// DrawPaperRow breaks the name at the separator, so its place is fixed here. In name 421 it
// follows the space, while in the custom name it takes the space's place. Separator 0 leaves an
// ordinary one-line name.
TEST(PreviewTexts, PaperNamesWithSeparatorAndCustomSize)
{
    CPreviewSettings s = Letter();
    EXPECT_EQ(LoadPaperName(421, &s, u'\r'), u"B5 \r(JIS)");
    EXPECT_EQ(LoadPaperName(421, &s, 0), u"B5 (JIS)");
    EXPECT_EQ(LoadPaperName(0, &s, u'\r'), u"");
    // The custom size comes from the document, not the output sheet: 1200 / 300 = 4 inches, or
    // 101.6 mm, shown as 102.
    s.documentWidth = 1200;
    s.documentHeight = 1800;
    EXPECT_EQ(LoadPaperName(463, &s, 0), u"Custom (4.00x6.00in)");
    EXPECT_EQ(LoadPaperName(463, &s, u'\r'), u"Custom\r(4.00x6.00in)");
    s.units = 0;
    EXPECT_EQ(LoadPaperName(463, &s, 0), u"Custom (102x152mm)");
}

} // namespace
} // namespace qx::preview::test
