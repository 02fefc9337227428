// Fonts from FreeType, string layout and the engine's 1-bit text rendering.
#include "platform/gdi/brush.h"
#include "platform/gdi/clip.h"
#include "platform/gdi/gdi_test_util.h"
#include "platform/gdi/overhanging_glyphs.h"
#include "platform/gdi/rect_math.h"
#include "platform/gdi/string_object.h"
#include "platform/gdi/surface.h"
#include "tests/support/named_faces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qx::gdi {
namespace {

// Faces are linked from those ./dev installs alone, whatever else the machine has.
[[maybe_unused]] const testing::Environment* const kFaces =
    testing::AddGlobalTestEnvironment(new qx::test::NamedFaces(qx::test::DevFaces()));

// The escapement counts tenths of a degree, so 900 is a quarter turn. A request that cannot be met
// gives null.
std::unique_ptr<Font> MakeFont(std::u16string family, LONG em = 40, LONG escapement = 0)
{
    FontRequest request;
    request.family = std::move(family);
    request.emHeight = em;
    request.escapement = escapement;
    return Font::Create(request);
}

// The name's offset counts bytes from the start of the structure, hence the step through BYTE
// before the cast to characters. The string is read up to its terminating zero.
std::u16string FamilyOf(IFIMETRICS* ifi)
{
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName);
}

TEST(Fonts, StandInFacesKeepTheFamilyAskedFor)
{
    const struct {
        std::u16string family;
        BYTE pitchAndFamily;
    } cases[] = {
        {u"Arial", VARIABLE_PITCH | FF_SWISS},
        {u"times new roman", VARIABLE_PITCH | FF_ROMAN},
        {u"Courier New", FIXED_PITCH | FF_MODERN},
        {u"Wingdings", VARIABLE_PITCH | FF_SWISS},
    };
    // The name must come back spelled as it was asked for, lower case included, whichever
    // installed face does the drawing.
    for (const auto& c : cases) {
        auto font = MakeFont(c.family);
        ASSERT_NE(font, nullptr);
        IFIMETRICS* ifi = FONTOBJ_pifi(font.get());
        ASSERT_NE(ifi, nullptr);
        EXPECT_EQ(FamilyOf(ifi), c.family);
        EXPECT_EQ(ifi->jWinPitchAndFamily, c.pitchAndFamily);
        EXPECT_EQ(ifi->flInfo, FM_INFO_TECH_TRUETYPE);
        EXPECT_EQ(ifi->jWinCharSet, ANSI_CHARSET);
        EXPECT_GT(ifi->fwdUnitsPerEm, 0);
        EXPECT_EQ(font->flFontType, TRUETYPE_FONTTYPE);
        EXPECT_GE(ifi->cjThis, sizeof(IFIMETRICS));
    }
    // A font of no height is refused.
    EXPECT_EQ(MakeFont(u"Arial", 0), nullptr);
}

TEST(Fonts, TransformScalesNotionalUnitsAndTurnsWithTheBaseline)
{
    auto upright = MakeFont(u"Arial", 40);
    ASSERT_NE(upright, nullptr);
    // Pixels per notional unit: with 2048 units to the em, 40 / 2048 is about 0.0195.
    const float scale = 40.0f / static_cast<float>(FONTOBJ_pifi(upright.get())->fwdUnitsPerEm);
    XFORML m{};
    XFORMOBJ* xo = FONTOBJ_pxoGetXform(upright.get());
    EXPECT_EQ(XFORMOBJ_iGetXform(xo, &m), GX_SCALE);
    EXPECT_FLOAT_EQ(m.eM11, scale);
    EXPECT_FLOAT_EQ(m.eM22, scale);
    EXPECT_EQ(m.eM12, 0);
    EXPECT_EQ(m.eM21, 0);
    POINTL points[2] = {{0, 10000}, {10000, 0}};
    // The same array serves as input and output, which the call allows because it works point by
    // point.
    ASSERT_TRUE(XFORMOBJ_bApplyXform(xo, XF_LTOL, 2, points, points));
    EXPECT_EQ(points[1].x, std::lround(10000 * scale));
    ASSERT_TRUE(XFORMOBJ_bApplyXform(xo, XF_INV_LTOL, 2, points, points));
    // Rounding to whole pixels loses up to half a pixel, and the inverse magnifies that. At 2048
    // units to the em, 10000 becomes 195 and returns as 9984; the worst case is 25.6 units, within
    // the 30 allowed.
    EXPECT_NEAR(points[1].x, 10000, 30);

    auto turned = MakeFont(u"Arial", 40, 900);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(turned.get()), &m), GX_GENERAL);
    // A quarter turn moves the scale off the diagonal. It is negative because y grows downwards on
    // the surface, so a baseline turned upwards runs towards smaller y.
    EXPECT_NEAR(m.eM12, -scale, 1e-6);
    // An XFORMOBJ the engine did not create is not in its registry, so it yields the error value
    // rather than a complexity.
    XFORMOBJ foreign{};
    EXPECT_EQ(XFORMOBJ_iGetXform(&foreign, &m), static_cast<ULONG>(DDI_ERROR));
}

TEST(Strings, GlyphsFollowTheBaselineAndComeInBatches)
{
    auto font = MakeFont(u"Arial");
    ASSERT_NE(font, nullptr);
    auto hello = StringObject::Create(*font, u"Hello", {100, 200});
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->cGlyphs, 5u);
    ASSERT_NE(hello->pgp, nullptr);
    // Built with an explicit length, so the check does not depend on a terminator after the text.
    EXPECT_EQ(std::u16string(hello->pwszOrg, 5), u"Hello");
    EXPECT_EQ(hello->pgp[0].ptl.x, 100);
    for (ULONG i = 1; i < 5; ++i) {
        EXPECT_GT(hello->pgp[i].ptl.x, hello->pgp[i - 1].ptl.x);
        EXPECT_EQ(hello->pgp[i].ptl.y, 200);
    }
    // Compared with the whole mask, as other acceleration flags may be set beside it.
    EXPECT_EQ(hello->flAccel & SO_HORIZONTAL, SO_HORIZONTAL);
    EXPECT_EQ(hello->rclBkGround.left, 100);
    EXPECT_LT(hello->rclBkGround.top, 200);
    EXPECT_GT(hello->rclBkGround.bottom, 200);

    const std::u16string text(40, u'x');
    auto line = StringObject::Create(*font, text, {0, 50});
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->pgp, nullptr) << "a string longer than one batch comes through STROBJ_bEnum only";
    // Puts the enumeration back at the first glyph, so the counts below start from a known place.
    STROBJ_vEnumStart(line.get());
    ULONG count = 0;
    GLYPHPOS* batch = nullptr;
    EXPECT_TRUE(STROBJ_bEnum(line.get(), &count, &batch));
    EXPECT_EQ(count, kGlyphBatch);
    // The return value says whether more glyphs follow, not whether this batch has some: the last
    // batch comes with FALSE and must still be drawn.
    EXPECT_FALSE(STROBJ_bEnum(line.get(), &count, &batch));
    EXPECT_EQ(count, 40 - kGlyphBatch);
    EXPECT_EQ(batch[0].hg, font->GlyphOf(u'x'));
}

TEST(Strings, GlyphBitsComeFromTheFont)
{
    auto font = MakeFont(u"Courier New", 60);
    ASSERT_NE(font, nullptr);
    HGLYPH glyph = font->GlyphOf(u'l');
    void* bits = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_GLYPHBITS, 1, &glyph, &bits), 1u);
    const auto* glyphBits = static_cast<GLYPHBITS*>(bits);
    EXPECT_GT(glyphBits->sizlBitmap.cy, glyphBits->sizlBitmap.cx);
    EXPECT_LT(glyphBits->ptlOrigin.y, 0) << "the image sits above the baseline";
    // One glyph is handed out per call, so a count of two gives 0.
    EXPECT_EQ(FONTOBJ_cGetGlyphs(font.get(), FO_GLYPHBITS, 2, &glyph, &bits), 0u);
}

// A white 1-bit surface with the inked pixels countable.
struct Page {
    std::unique_ptr<Surface> surface;

    // 400 pixels at 1 bit take 50 bytes; the stride of 52 rounds that up to a multiple of four.
    // The caller picks the row order so both can be tested.
    explicit Page(bool topDown)
        : surface(Surface::Create({{400, 120}, 52, BMF_1BPP, topDown}, nullptr))
    {
        // The surface starts zeroed, which on a 1-bit surface is all black. Setting every bit
        // makes it white, so only what is drawn later counts as ink.
        std::fill_n(static_cast<BYTE*>(surface->pvBits), surface->cjBits, 0xFF);
    }
    // Ink is a clear bit here, the reverse of a glyph image, where a set bit is ink.
    bool Inked(LONG x, LONG y) const { return !(surface->Row(y)[x >> 3] & (0x80 >> (x & 7))); }
    // Draws the string in black, unclipped.
    BOOL Draw(StringObject& string, Font& font)
    {
        // Black maps to pixel 0, and R2_COPYPEN writes it whatever was there, so each set glyph
        // bit clears one bit of the page.
        auto black = Brush::Solid(0, 0);
        return EngTextOut(surface.get(), &string, &font, nullptr, nullptr, nullptr, black.get(), nullptr, nullptr,
                          R2_COPYPEN);
    }
    RECTL InkBox(ULONG& count) const
    {
        // Starts inside out, so the first inked pixel sets all four sides: a lone pixel at (5, 7)
        // gives {5, 7, 6, 8}, right and bottom being one past the ink. A blank page returns this
        // starting box with a count of 0.
        RECTL box{400, 120, 0, 0};
        count = 0;
        for (LONG y = 0; y < 120; ++y) {
            for (LONG x = 0; x < 400; ++x) {
                if (Inked(x, y)) {
                    ++count;
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                           std::max(box.bottom, y + 1)};
                }
            }
        }
        return box;
    }
};

TEST(EngineTextOut, GlyphsInkTheSurfaceWithinTheStringsBox)
{
    auto font = MakeFont(u"Arial", 48);
    auto string = StringObject::Create(*font, u"Quill", {20, 80});
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown);
        Page page(topDown);
        ASSERT_TRUE(page.Draw(*string, *font));
        ULONG ink = 0;
        const RECTL box = page.InkBox(ink);
        // The count matters as well as the box: the inside-out box of a blank page would pass all
        // four comparisons with rclBkGround below.
        EXPECT_GT(ink, 500u);
        const RECTL& bk = string->rclBkGround;
        EXPECT_GE(box.left, bk.left);
        EXPECT_GE(box.top, bk.top);
        EXPECT_LE(box.right, bk.right);
        EXPECT_LE(box.bottom, bk.bottom);
        // The string starts at x = 20, so its first ink must come within ten pixels of that.
        EXPECT_LT(box.left, 30);
        EXPECT_LE(box.bottom, 80 + 12) << "only the Q's tail goes below the baseline";
    }
}

// A glyph that inks outside its place is drawn where the face puts it, and the string's box
// holds it, while the background box keeps to the advance.
TEST(EngineTextOut, GlyphsInkingOutsideTheirPlaceAreDrawnWhereTheFacePutsThem)
{
    for (const test::OverhangingText& c : test::OverhangingTexts(48)) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        auto font = Font::Create(c.font);
        ASSERT_NE(font, nullptr);
        const POINTL origin{60, 80};
        auto string = StringObject::Create(*font, c.text, origin);
        ASSERT_NE(string, nullptr);
        Page page(false);
        ASSERT_TRUE(page.Draw(*string, *font));
        ULONG ink = 0;
        const RECTL box = page.InkBox(ink);
        ASSERT_GT(ink, 20u);
        const GLYPHBITS& first = *string->Glyphs().front().pgdf->pgb;
        const GLYPHBITS& last = *string->Glyphs().back().pgdf->pgb;
        EXPECT_LT(first.ptlOrigin.x, 0) << "the face puts the first glyph's ink left of its origin";
        // The exact match needs glyph images cropped to their ink: a blank column at the left of
        // the first image would move the box away from its origin. The right side relies on the
        // same for the last glyph.
        EXPECT_EQ(box.left, origin.x + first.ptlOrigin.x);
        // The last glyph's position, plus the offset to its image, plus the image's width, is one
        // past its last column, the way InkBox counts.
        EXPECT_EQ(box.right, string->Glyphs().back().ptl.x + last.ptlOrigin.x + last.sizlBitmap.cx);
        EXPECT_TRUE(Contains(string->rclBkGround, box));
        EXPECT_EQ(string->Background().left, origin.x);
        EXPECT_LT(string->rclBkGround.left, string->Background().left);
    }
}

TEST(EngineTextOut, ClipAndOpaqueRectangleAreHonoured)
{
    auto font = MakeFont(u"Times New Roman", 48);
    auto string = StringObject::Create(*font, u"Mixed", {10, 70});
    auto black = Brush::Solid(0, 0);
    auto white = Brush::Solid(0xFFFFFF, 0xFFFFFF);

    Page whole(false);
    ASSERT_TRUE(EngTextOut(whole.surface.get(), string.get(), font.get(), nullptr, nullptr, nullptr, black.get(),
                           nullptr, nullptr, R2_COPYPEN));
    ULONG all = 0;
    whole.InkBox(all);

    // Two strips with a gap from x = 40 to 60, so the clip is a real region and not one rectangle.
    // The second strip ends at 70, which limits the ink box below.
    auto left = Clip::Region({{0, 0, 40, 120}, {60, 0, 70, 120}});
    Page clipped(false);
    ASSERT_TRUE(EngTextOut(clipped.surface.get(), string.get(), font.get(), left.get(), nullptr, nullptr, black.get(),
                           nullptr, nullptr, R2_COPYPEN));
    ULONG some = 0;
    const RECTL box = clipped.InkBox(some);
    // Some ink shows the strips are drawn in; less than the whole shows that something was cut
    // away.
    EXPECT_GT(some, 0u);
    EXPECT_LT(some, all);
    EXPECT_LE(box.right, 70);
    for (LONG y = 0; y < 120; ++y) {
        for (LONG x = 40; x < 60; ++x)
            ASSERT_FALSE(clipped.Inked(x, y));
    }

    // A black opaque box with white text: the box is inked except under the glyphs.
    Page opaque(false);
    // A copy, because the call takes a pointer to a rectangle it could change.
    RECTL box2 = string->rclBkGround;
    ASSERT_TRUE(EngTextOut(opaque.surface.get(), string.get(), font.get(), nullptr, nullptr, &box2, white.get(),
                           black.get(), nullptr, R2_COPYPEN));
    ULONG inked = 0;
    opaque.InkBox(inked);
    const ULONG boxArea = static_cast<ULONG>((box2.right - box2.left) * (box2.bottom - box2.top));
    // White text clears exactly the pixels that black text inked on the first page, overlaps
    // counted once in both. The sum holds only while the box lies wholly on the page and contains
    // every glyph's ink.
    EXPECT_EQ(inked, boxArea - all);
}

TEST(EngineTextOut, RefusesWhatItCannotDraw)
{
    auto font = MakeFont(u"Arial");
    auto string = StringObject::Create(*font, u"x", {10, 50});
    auto black = Brush::Solid(0, 0);
    // The surface itself is valid, ten 24-bit pixels taking 30 of the 32 bytes, so only its format
    // can be the reason for refusal.
    auto colour = Surface::Create({{10, 10}, 32, BMF_24BPP, false}, nullptr);
    EXPECT_FALSE(EngTextOut(colour.get(), string.get(), font.get(), nullptr, nullptr, nullptr, black.get(), nullptr,
                            nullptr, R2_COPYPEN));
    Page page(false);
    // Not created by the engine, so no StringObject is found for it although the surface and brush
    // are good.
    STROBJ foreign{};
    EXPECT_FALSE(EngTextOut(page.surface.get(), &foreign, font.get(), nullptr, nullptr, nullptr, black.get(), nullptr,
                            nullptr, R2_COPYPEN));
    BRUSHOBJ notSolid{};
    // This value marks a brush with no solid colour, and text needs one to choose between black
    // and white.
    notSolid.iSolidColor = 0xFFFFFFFF;
    EXPECT_FALSE(EngTextOut(page.surface.get(), string.get(), font.get(), nullptr, nullptr, nullptr, &notSolid,
                            nullptr, nullptr, R2_COPYPEN));
}

} // namespace
} // namespace qx::gdi

namespace qx::gdi {
namespace {

// Counts the set bits of whole bytes, so it relies on the padding at the end of each row being
// clear. A width of 10 reads 2 bytes per row, 6 bits of them padding.
size_t InkedDots(const GLYPHBITS& bits)
{
    const size_t rowBytes = (static_cast<size_t>(bits.sizlBitmap.cx) + 7) / 8;
    size_t dots = 0;
    for (size_t i = 0; i < rowBytes * static_cast<size_t>(bits.sizlBitmap.cy); ++i)
        dots += static_cast<size_t>(__builtin_popcount(bits.aj[i]));
    return dots;
}

// Where the face lacks a character, an installed face that has it draws it (CJK from Droid
// Sans Fallback, Hebrew from DejaVu), at the font's size and angle; a character none of the
// faces seen has (U+0378, which Unifont has, but the program sees only the faces ./dev
// installs) is the face's missing-character box.
TEST(Fonts, ALinkedFaceDrawsWhatTheFaceLacks)
{
    // Level and at 45 degrees, since a linked face has to take on the font's angle too.
    for (const LONG escapement : {0, 450}) {
        auto font = MakeFont(u"Courier New", 40, escapement);
        ASSERT_NE(font, nullptr);
        SCOPED_TRACE(escapement);
        for (const char16_t character : {u'中', u'ש'}) {
            const HGLYPH glyph = font->GlyphOf(character);
            // Glyph 0 is the missing-character box, so any other value means that some face has
            // the character.
            ASSERT_NE(glyph, 0u) << "U+" << std::hex << unsigned(character);
            const GLYPHDEF* definition = font->Glyph(glyph);
            ASSERT_NE(definition, nullptr);
            EXPECT_GT(InkedDots(*definition->pgb), 40u);
            // The squared length of the advance, which is positive in whatever direction the
            // baseline runs; at 45 degrees it has both a dx and a dy.
            EXPECT_GT(font->AdvanceOf(glyph).dx * font->AdvanceOf(glyph).dx + font->AdvanceOf(glyph).dy * font->AdvanceOf(glyph).dy, 0);
            // Twice the em height leaves room for a turned image but catches a linked face drawn
            // at some other size.
            EXPECT_LE(definition->pgb->sizlBitmap.cy, 80);
        }
        // The face's own glyph numbers have to fit in the low 16 bits; a number with higher bits
        // set would fail here.
        EXPECT_EQ(font->GlyphOf(u'a'), font->GlyphOf(u'a') & 0xFFFF) << "the face's own glyphs stay its own";
        EXPECT_EQ(font->GlyphOf(u'\u0378'), 0u) << "an unassigned character";
    }
}

} // namespace
} // namespace qx::gdi
