// Filling the preview record from a source: the tables of layout, poster, pages-per-sheet,
// booklet, colour, mirror and watermark codes, and the papers with and without capabilities.
#include <gtest/gtest.h>

#include "inc/vp_cap.h"
#include "tests/support/printer_install.h"
#include "ui/preview/preview_source.h"

namespace qx::preview::test {
namespace {

// A plain Letter job that each test bends in one or two fields. 2550 x 3300 is 8.5 x 11 inches at
// 300 dpi. The text pointers stay null, which the watermark copy must accept as empty text.
PreviewSource LetterSource()
{
    PreviewSource source{};
    source.orientation = 1;
    source.units = 1;
    source.copies = 1;
    source.paperCode = 1;
    source.targetPaper = 1;
    source.paperWidth = 2550;
    source.paperLength = 3300;
    source.quality = 1;
    source.withWatermark = true;
    source.fillPaperNames = true;
    return source;
}

// The record starts at zero, so a field that FillPreviewSettings skips reads as 0 in the checks.
// Without a second argument the source is filled as if no model were known.
CPreviewSettings Filled(const PreviewSource& source, VPCapabilities* capabilities = nullptr)
{
    CPreviewSettings settings{};
    FillPreviewSettings(source, capabilities, &settings);
    return settings;
}

TEST(FillSettings, LayoutCodesGiveTheirPictureKinds)
{
    // Besides the known codes, 128, 2048 and 0 check that a code without a kind of its own falls
    // back to the normal picture.
    const struct {
        uint16_t layout;
        int32_t kind;
    } cases[] = {{1, PK_FIT},    {2, PK_FIT},    {4, PK_BANNER},  {8, PK_POSTER},  {16, PK_NUP},    {32, PK_BOOKLET},
                 {64, PK_SCALE}, {128, PK_NORMAL}, {256, PK_POSTER}, {512, PK_POSTER}, {2048, PK_NORMAL}, {0, PK_NORMAL}};
    for (const auto& c : cases) {
        PreviewSource source = LetterSource();
        source.layout = c.layout;
        // Set for every layout, so the zero expected below proves that the other kinds ignore it.
        source.scale = 150;
        source.targetPaper = 5; // Legal: kept only by the kinds that print on another paper
        source.paperLength = 4200;
        const CPreviewSettings s = Filled(source);
        EXPECT_EQ(s.pictureKind, c.kind) << c.layout;
        EXPECT_EQ(s.scalePercent, c.kind == PK_SCALE ? 150 : 0) << c.layout;
        const bool ownPaper = c.kind == PK_NORMAL || c.kind == PK_SCALE || c.kind == PK_BANNER;
        // Layout 8 keeps target paper 5, while layout 4 goes back to document paper 1.
        EXPECT_EQ(s.outputPaperCode, ownPaper ? 1 : 5) << c.layout;
    }
}

TEST(FillSettings, PosterSizesAndTheDeviceContextsTwoTiles)
{
    // Sizes 2 and 7 lie just outside the valid range. The pair with size 2 and layout 256 differs
    // only in the flag and moves from 0 to 4; the last case shows that the flag leaves a true
    // poster alone.
    const struct {
        uint16_t size;
        uint16_t layout;
        bool twoTiles;
        int32_t index;
    } cases[] = {{2, 8, false, 0},  {3, 8, false, 1},   {4, 8, false, 2},   {5, 8, false, 3}, {6, 8, false, 4},
                 {7, 8, false, 0},  {0, 8, false, 0},   {2, 256, false, 0}, {2, 256, true, 4}, {3, 512, true, 4},
                 {3, 8, true, 1}};
    for (const auto& c : cases) {
        PreviewSource source = LetterSource();
        source.posterSize = c.size;
        source.layout = c.layout;
        source.twoTilesForHalfLayouts = c.twoTiles;
        EXPECT_EQ(Filled(source).posterIndex, c.index) << c.size << " " << c.layout << " " << c.twoTiles;
    }
}

TEST(FillSettings, PagesPerSheetCodesAndOrderBits)
{
    // The first six cases have no order bits, so they test the page codes alone. The last three
    // combine both: 0xC6 is order 3 with code 6, which gives index 3.
    const struct {
        uint8_t nup;
        int32_t index;
        int32_t order;
    } cases[] = {{1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 4, 0}, {5, 5, 0}, {6, 3, 0}, {0x42, 1, 1}, {0x84, 4, 2}, {0xC6, 3, 3}};
    for (const auto& c : cases) {
        PreviewSource source = LetterSource();
        source.nup = c.nup;
        const CPreviewSettings s = Filled(source);
        // Converted to int because a stream would print the byte as a character.
        EXPECT_EQ(s.nupIndex, c.index) << int{c.nup};
        EXPECT_EQ(s.pageOrder, c.order) << int{c.nup};
    }
}

TEST(FillSettings, BookletCodesGiveBindingsAndNoDuplexView)
{
    const int32_t bindings[] = {0, 2, 1, 3, 5, 4};
    // Runs one past the table, so code 6 checks the fallback to 0.
    for (uint16_t code = 0; code <= 6; ++code) {
        PreviewSource source = LetterSource();
        source.layout = 32;
        source.pageOrder = code;
        // Would give view 1 with another layout, so the zero below shows that the booklet
        // suppresses it.
        source.duplex = 3;
        const CPreviewSettings s = Filled(source);
        EXPECT_EQ(s.bookletBinding, code < 6 ? bindings[code] : 0) << code;
        EXPECT_EQ(s.duplexView, 0) << code;
    }
}

TEST(FillSettings, ColourQualityDuplexAndMirrorCodes)
{
    // 9 sets both 0x8 and a low bit, and the low bit must win; 16 sets neither and gives 0.
    const struct {
        uint16_t colour;
        int32_t mode;
    } colours[] = {{0, 0}, {1, 1}, {2, 1}, {4, 1}, {8, 3}, {9, 1}, {16, 0}};
    for (const auto& c : colours) {
        PreviewSource source = LetterSource();
        source.colorMode = c.colour;
        EXPECT_EQ(Filled(source).colorMode, c.mode) << c.colour;
    }
    // The last entry shows an unknown quality, 3, counting as the middle level.
    const int32_t levels[] = {0, 1, 2, 1};
    for (uint16_t q = 0; q < 4; ++q) {
        PreviewSource source = LetterSource();
        source.quality = q;
        EXPECT_EQ(Filled(source).qualityLevel, levels[q]) << q;
    }
    // Codes 2 and 3 give views 2 and 1, in that swapped order; 4 is past the known codes.
    const int32_t views[] = {0, 0, 2, 1, 0};
    for (uint16_t d = 0; d < 5; ++d) {
        PreviewSource source = LetterSource();
        source.duplex = d;
        EXPECT_EQ(Filled(source).duplexView, views[d]) << d;
    }
    // Mirroring is reached by two routes, the flag 0x4 or a media type whose low byte is 5. In
    // 0x0506 the 5 sits in the high byte and must not count. Borders depend on their own flag
    // alone.
    const struct {
        uint16_t flags;
        uint16_t media;
        int32_t mirror;
        int32_t borders;
    } mirrors[] = {{0x4, 0, 1, 0}, {0x8, 0, 0, 1}, {0, 0x0C05, 1, 0}, {0, 0x0506, 0, 0}};
    for (const auto& c : mirrors) {
        PreviewSource source = LetterSource();
        source.flags = c.flags;
        source.mediaType = c.media;
        const CPreviewSettings s = Filled(source);
        EXPECT_EQ(s.mirror, c.mirror) << c.flags << " " << c.media;
        EXPECT_EQ(s.pageBorders, c.borders) << c.flags << " " << c.media;
    }
}

TEST(FillSettings, WatermarkFlagsAnglesAndColour)
{
    // The angles sit on both sides of the limit: 359 is kept, while 360 and the nine-bit maximum
    // 511 become 0. 0x3000 | 45 has both direction bits and must stay level with its angle
    // ignored; no direction bit at all means diagonal.
    const struct {
        uint16_t flags;
        int32_t diagonal;
        uint16_t angle;
        int32_t firstPageOnly;
    } cases[] = {{0, 1, 0, 0},          {0x1000, 0, 0, 0},     {0x3000 | 45, 0, 0, 0}, {0x2000 | 45, 0, 45, 0},
                 {0x2000 | 359, 0, 359, 0}, {0x2000 | 360, 0, 0, 0}, {0x2000 | 511, 0, 0, 0}, {0x400, 1, 0, 1}};
    for (const auto& c : cases) {
        PreviewSource source = LetterSource();
        source.flags = 0x10;
        source.watermarkFlags = c.flags;
        // One channel at the limit and two below it: 255 has to stay, 128 and 64 have to be
        // halved.
        source.watermarkColor = RGB(255, 128, 64);
        const CPreviewSettings s = Filled(source);
        EXPECT_EQ(s.watermarkOn, 1);
        EXPECT_EQ(s.watermarkDiagonal, c.diagonal) << std::hex << c.flags;
        EXPECT_EQ(s.watermarkAngle, c.angle) << std::hex << c.flags;
        EXPECT_EQ(s.watermarkFirstPageOnly, c.firstPageOnly) << std::hex << c.flags;
        EXPECT_EQ(s.watermarkColor, RGB(255, 64, 32));
    }
    PreviewSource off = LetterSource();
    // The flag is on here, so only withWatermark can suppress the watermark.
    off.flags = 0x10;
    off.withWatermark = false;
    EXPECT_EQ(Filled(off).watermarkOn, 0) << "a source without watermark fields never shows one";
}

TEST(FillSettings, WatermarkTextsAreCopiedWithinTheirFieldsAndTerminated)
{
    // Neither array has a terminator, so the copy must stop by the given counts and not by looking
    // for a zero.
    char16_t face[32];
    char16_t text[255];
    std::fill(std::begin(face), std::end(face), u'F');
    std::fill(std::begin(text), std::end(text), u'T');
    PreviewSource source = LetterSource();
    source.flags = 0x10;
    source.watermarkFace = face;
    source.watermarkFaceChars = 32;
    source.watermarkText = text;
    source.watermarkTextChars = 255;
    const CPreviewSettings s = Filled(source);
    // The face name survives whole, which requires a field with room for 32 characters and the
    // terminator. The text's field has no such spare place, so its last character gives way: 255
    // go in and 254 come out.
    EXPECT_EQ(std::u16string(s.watermarkFace), std::u16string(32, u'F'));
    EXPECT_EQ(std::u16string(s.watermarkText), std::u16string(254, u'T'));
}

TEST(FillSettings, WithoutCapabilitiesThePapersAreTheSourcesOwn)
{
    PreviewSource source = LetterSource();
    // A poster keeps its target paper, so the output size checked below comes from the fallback
    // itself and is not copied over from the document.
    source.layout = 8;
    source.paperWidth = 1234;
    source.paperLength = 2345;
    const CPreviewSettings s = Filled(source);
    EXPECT_EQ(s.documentWidth, 1234u);
    EXPECT_EQ(s.documentHeight, 2345u);
    EXPECT_EQ(s.outputWidth, 1234u);
    // Without a model no margins are known, so the printable height is that of the whole sheet.
    EXPECT_EQ(s.printableHeight, 2345u);
    // Both papers get the fixed name id, because no code can be looked up.
    EXPECT_EQ(s.documentNameId, 416);
    EXPECT_EQ(s.outputNameId, 416);
}

// The printer is installed once for the suite, and each test looks up its capabilities anew. If
// that lookup fails, the ASSERT in SetUp keeps the test body from running with a null pointer.
class FillWithCapabilities : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::test::InstallModelPrinter(u"Fill QX7", u"KV QX7 Series Printer", u"LPT1:"); }
    void SetUp() override { ASSERT_EQ(VPCapabilities::VPCapGetPointer(capabilities, u"Fill QX7", u"LPT1:"), 0); }
    VPCapabilities* capabilities = nullptr;
};

TEST_F(FillWithCapabilities, PapersComeFromTheModelAndUnknownCodesFallBack)
{
    PreviewSource source = LetterSource();
    // The poster layout keeps the A4 target apart from the Letter document, so both lookups can be
    // seen.
    source.layout = 8;
    source.targetPaper = 9; // A4
    CPreviewSettings s = Filled(source, capabilities);
    EXPECT_EQ(s.documentWidth, 2550u);
    EXPECT_EQ(s.documentHeight, 3300u);
    // 210 x 297 mm at 300 dpi is 2480.3 x 3507.9 dots, and both fractions are cut off.
    EXPECT_EQ(s.outputWidth, 2480u);
    EXPECT_EQ(s.outputHeight, 3507u);
    // Strictly smaller, which proves that the model's margins were subtracted.
    EXPECT_LT(s.printableWidth, 2480u);
    // This id is also the one used without capabilities, so it is the A4 id in the next line that
    // shows the names being looked up.
    EXPECT_EQ(s.documentNameId, 416);
    EXPECT_EQ(s.outputNameId, 419);

    source.paperCode = 999; // no such paper: the source's own size, never an unfilled format
    source.paperWidth = 1111;
    source.paperLength = 2222;
    // Only the document's code is unknown now. The record is filled from zero again, so a size
    // from the first call cannot pass for the fallback.
    s = Filled(source, capabilities);
    EXPECT_EQ(s.documentWidth, 1111u);
    EXPECT_EQ(s.documentHeight, 2222u);
}

} // namespace
} // namespace qx::preview::test
