// Text: device text for fonts the printer holds, rendered strips of the band for the rest.
#include <algorithm>
#include <gtest/gtest.h>

#include "kmd/default_record.h"
#include "kmd/expected_packets.h"
#include "kmd/kmd_test_support.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/clip.h"
#include "platform/gdi/font.h"
#include "platform/gdi/overhanging_glyphs.h"
#include "platform/gdi/rect_math.h"
#include "platform/gdi/string_object.h"

namespace kmdtest {
namespace {

using qx::gdi::Brush;
using qx::gdi::Clip;
using qx::gdi::Font;
using qx::gdi::StringObject;

// The low byte of a MIX is the foreground mix and the next byte the background mix: glyphs are
// painted over, and R2_NOP leaves what lies behind them.
constexpr MIX kTransparent = R2_COPYPEN | (R2_NOP << 8);

// Throws instead of returning null, so callers use the font unchecked. The height of 40 is the
// same for every font made here.
std::unique_ptr<Font> MakeFont(std::u16string family = u"Arial", LONG escapement = 0)
{
    qx::gdi::FontRequest request;
    request.family = std::move(family);
    request.emHeight = 40;
    request.escapement = escapement;
    auto font = Font::Create(request);
    if (!font)
        throw std::runtime_error("no font");
    return font;
}

class TextPackets : public PageTest {
protected:
    // Replaces the page that the base constructor opened with one whose record turns device text
    // on. Set answers_ before calling: they are handed over as the page opens, and this also
    // empties the log.
    void AllowDeviceFonts()
    {
        PRIVDEVMODE record = LetterRecord();
        record.pdmUserModeText = 1;
        OpenPage(&record, answers_);
    }

    // Calls the driver's hook directly with the test's two brushes. There are no extra rectangles
    // and no brush origin, and the mix is the transparent one.
    BOOL TextOut(StringObject& string, Font& font, CLIPOBJ* clip, RECTL* opaqueRect = nullptr)
    {
        return Get<PFN_DrvTextOut>(INDEX_DrvTextOut)(Surface(), &string, &font, clip, nullptr, opaqueRect,
                                                     foreground_.get(), opaque_.get(), nullptr, kTransparent);
    }

    // Whether a device-text packet went out.
    bool SentDeviceText() const
    {
        // The kind is the third 32-bit field of a text packet, after type and size, so its low
        // byte is at offset 8. The size check keeps short chunks from being read past their end.
        return std::any_of(Log().groups.begin(), Log().groups.end(), [](const kmt::Group& group) {
            const auto& chunk = group.chunks.front();
            return group.type == KM_TEXTOUT && chunk.size() > 8 && chunk[8] == kKMTextDevice;
        });
    }

    kmt::Answers answers_;
    // Each brush gets one colour twice, with the channels in opposite order. The packets are
    // expected to carry the second form, so a driver sending the first would fail the comparison.
    std::unique_ptr<Brush> foreground_ = Brush::Solid(0x00102030, 0x00302010);
    std::unique_ptr<Brush> opaque_ = Brush::Solid(0x00A0B0C0, 0x00C0B0A0);
};

// The head, the family name, the text and one origin per glyph; five characters of family
// and two glyphs make 174 bytes with the text at 152 and the origins at 158.
TEST_F(TextPackets, DeviceTextCarriesNameTextAndPositions)
{
    AllowDeviceFonts();
    auto font = MakeFont();
    auto string = StringObject::Create(*font, u"Hi", {100, 200});
    auto clip = Clip::Rect({0, 0, 2000, 3000});
    RECTL opaqueRect{90, 150, 300, 220};
    ASSERT_TRUE(TextOut(*string, *font, clip.get(), &opaqueRect));

    // The metrics and the transform are read from the font that was drawn, so the expected fields
    // follow the font and not fixed numbers.
    const IFIMETRICS& metrics = *FONTOBJ_pifi(font.get());
    XFORML matrix{};
    XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font.get()), &matrix);
    Bytes packet;
    packet.U32(KM_TEXTOUT).U32(174).U32(kKMTextDevice).U32(1).U32(1).Rect(string->rclBkGround).Rect(opaqueRect);
    packet.I32(metrics.fwdUnitsPerEm).U32(metrics.jWinCharSet).U32(metrics.jWinPitchAndFamily);
    packet.U32(metrics.fsSelection);
    packet.F32(matrix.eM11).F32(matrix.eM12).F32(matrix.eM21).F32(matrix.eM22).F32(matrix.eDx).F32(matrix.eDy);
    packet.U32(2).U32(string->flAccel).U32(0x00302010).U32(0x00C0B0A0).U32(kTransparent).U32(0).U32(0);
    // The offsets add up from a head of 140 bytes: "Arial" with its NUL takes 12 and ends at 152,
    // "Hi" with its NUL takes 6 and ends at 158, and two origins of 8 bytes end at 174. The At
    // calls throw when a field written here misses its offset.
    packet.U32(1).U32(0).U32(140).U32(152).U32(158).At(140);
    packet.Text(u"Arial").At(152).Text(u"Hi").At(158).Point(string->pgp[0].ptl).Point(string->pgp[1].ptl).At(174);
    const RECTL clipRect{0, 0, 2000, 3000};
    // The clip chunk follows in the same write but is not counted in the 174 bytes that the head
    // states.
    const Bytes expected = packet.Append(ClipChunk(*clip, {&clipRect, 1})).Complete();
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Compare(Writes()[0], expected), "same");
}

// An embeddable font is asked about once per font object; the answer stays with the font.
TEST_F(TextPackets, PrinterFontQueryIsAskedOncePerFont)
{
    answers_.queryFontAnswer = TRUE;
    AllowDeviceFonts();
    auto font = MakeFont();
    // The embedding right must be set before the first draw, because the driver's decision is then
    // kept with the font.
    FONTOBJ_pifi(font.get())->fsType = FM_EDITABLE_EMBED;
    auto string = StringObject::Create(*font, u"Hi", {100, 200});
    ASSERT_TRUE(TextOut(*string, *font, nullptr));
    ASSERT_TRUE(TextOut(*string, *font, nullptr));
    // The name fills a field of 32 characters, so the query is 4 + 64 = 68 bytes.
    const Bytes query = Bytes().U32(KM_QUERYFONT).Text(u"Arial", 32).Complete();
    // One query and one text packet for each of the two draws; asking again would make four
    // writes.
    ASSERT_EQ(Writes().size(), 3u);
    EXPECT_EQ(Compare(Writes()[0], query), "same");
    EXPECT_EQ(font->pvConsumer, reinterpret_cast<PVOID>(0x524E0000));
    EXPECT_TRUE(SentDeviceText());
}

// answers_ keeps its defaults here, so a font query would be answered FALSE. The mark left in
// pvConsumer differs from the accepted font's in its last digit.
TEST_F(TextPackets, FontThePrinterLacksIsMarkedAndNotSentAsDeviceText)
{
    AllowDeviceFonts();
    auto font = MakeFont();
    FONTOBJ_pifi(font.get())->fsType = FM_READONLY_EMBED;
    auto string = StringObject::Create(*font, u"Hi", {100, 200});
    TextOut(*string, *font, nullptr);
    EXPECT_EQ(font->pvConsumer, reinterpret_cast<PVOID>(0x524E0001));
    EXPECT_FALSE(SentDeviceText());
}

TEST_F(TextPackets, FamilyNamesOf32CharactersAreNotAsked)
{
    answers_.queryFontAnswer = TRUE;
    AllowDeviceFonts();
    // 26 capitals and 6 small letters make exactly 32 characters, which would fill the query's
    // name field and leave no room for a NUL. The answer is set to TRUE, so a missing query is not
    // due to a refusal.
    auto font = MakeFont(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef");
    FONTOBJ_pifi(font.get())->fsType = FM_EDITABLE_EMBED;
    auto string = StringObject::Create(*font, u"Hi", {100, 200});
    TextOut(*string, *font, nullptr);
    EXPECT_FALSE(std::any_of(Log().groups.begin(), Log().groups.end(),
                             [](const kmt::Group& group) { return group.type == KM_QUERYFONT; }));
    EXPECT_FALSE(SentDeviceText());
}

// Each case departs from plain device text in one respect and keeps the other values plain, so a
// failure points to that one condition.
struct RenderedCase {
    const char* name;
    bool deviceFonts;
    std::u16string text;
    LONG escapement;
};

class RenderedInsteadOfDeviceText : public TextPackets, public testing::WithParamInterface<RenderedCase> {};

TEST_P(RenderedInsteadOfDeviceText, WhenTheStringOrFontIsNotPlain)
{
    const RenderedCase& c = GetParam();
    answers_.queryFontAnswer = TRUE;
    PRIVDEVMODE record = LetterRecord();
    record.pdmUserModeText = c.deviceFonts ? 1 : 0;
    OpenPage(&record, answers_);
    auto font = MakeFont(u"Arial", c.escapement);
    auto string = StringObject::Create(*font, c.text, {100, 200});
    TextOut(*string, *font, nullptr);
    EXPECT_FALSE(SentDeviceText());
}

// The text with a zero character is built with its length, 3; from the bare literal pointer the
// string would end after "H".
INSTANTIATE_TEST_SUITE_P(Cases, RenderedInsteadOfDeviceText,
                         testing::Values(RenderedCase{"DeviceFontsOff", false, u"Hi", 0},
                                         RenderedCase{"ZeroCharacter", true, std::u16string(u"H\0i", 3), 0},
                                         RenderedCase{"RotatedFont", true, u"Hi", 900}),
                         [](const auto& info) { return info.param.name; });

// Works on the default page from the base constructor. The text starts at x = 13, which is not a
// multiple of 8, so its strips have to deal with a partly used first byte.
class RenderedText : public TextPackets {
protected:
    void SetUp() override
    {
        font_ = MakeFont();
        string_ = StringObject::Create(*font_, u"Hi", {13, 200});
    }

    // The strips that went out: their rectangles, each its own group.
    std::vector<RECTL> Strips() const
    {
        // Also checks as it collects: a group that is not rendered text fails the calling test,
        // though the loop goes on.
        std::vector<RECTL> strips;
        for (const kmt::Group& group : Log().groups) {
            EXPECT_EQ(group.type, KM_TEXTOUT);
            KM_TEXTOUT_PACKET head{};
            std::memcpy(&head, group.chunks.at(0).data(), sizeof head);
            EXPECT_EQ(head.dwKind, kKMTextBitmap);
            strips.push_back(head.rclText);
        }
        return strips;
    }

    // In the 1-bit band a set bit is white, so a clean band is 0xFF throughout, row padding
    // included. The driver draws text into the band to render it and has to whiten it again, or
    // the ink would still be there for whatever uses the band next.
    bool BandIsWhite() const
    {
        const SURFOBJ* band = Surface();
        const auto* bits = static_cast<const BYTE*>(band->pvBits);
        return std::all_of(bits, bits + band->cjBits, [](BYTE b) { return b == 0xFF; });
    }

    std::unique_ptr<Font> font_;
    std::unique_ptr<StringObject> string_;
};

// The strip carries the rows the engine drew, in the band's memory order (bottom-up: the
// lowest row first), each padded to whole 4 bytes, with the caller's two colours.
TEST_F(RenderedText, StripCarriesTheRowsTheEngineDrew)
{
    const RECTL strip = string_->rclBkGround;
    ASSERT_TRUE(TextOut(*string_, *font_, nullptr));
    ASSERT_EQ(Strips().size(), 1u);

    const SURFOBJ* band = Surface();
    // The reference is a white surface of the band's size. The band's lDelta is negative, as its
    // rows run bottom-up, and changing the sign gives the row length.
    std::vector<BYTE> bits(band->cjBits, 0xFF);
    auto reference = qx::gdi::Surface::Create({band->sizlBitmap, -band->lDelta, BMF_1BPP, false}, bits.data());
    auto black = Brush::Solid(0, 0);
    auto stripClip = Clip::Rect(strip);
    ASSERT_TRUE(EngTextOut(reference.get(), string_.get(), font_.get(), stripClip.get(), nullptr, nullptr,
                           black.get(), black.get(), nullptr, kTransparent));
    // Whole bytes are sent from the one holding the left edge to the one holding the last pixel.
    // For a strip from 13 to 60 the first byte is 1, 67 / 8 - 1 = 7 bytes are used, and the row is
    // padded to 8.
    const LONG firstByte = strip.left / 8;
    const LONG usedBytes = (strip.right + 7) / 8 - firstByte;
    const LONG rowBytes = (usedBytes + 3) / 4 * 4;
    const LONG rows = strip.bottom - strip.top;
    Bytes expected;
    expected.U32(KM_TEXTOUT).U32(static_cast<DWORD>(140 + rows * rowBytes)).U32(kKMTextBitmap).U32(0).U32(0);
    // The 64 zero bytes stand where device text has the opaque rectangle, metrics, matrix, glyph
    // count and flags; the 32 after the colours cover the mix and the remaining fields up to 140.
    expected.Rect(strip).Zeros(64).U32(0x00302010).U32(0x00C0B0A0).Zeros(32).At(140);
    for (LONG i = 0; i < rows; ++i) {
        const BYTE* row = reference->Row(strip.bottom - 1 - i) + firstByte;
        expected.Append(std::vector<BYTE>(row, row + usedBytes)).Zeros(rowBytes - usedBytes);
    }
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Compare(Writes()[0], expected.Complete()), "same");
    // Guards against two blank images comparing equal: padding is 0 and white is 0xFF, so any
    // other byte holds both ink and white.
    EXPECT_TRUE(std::any_of(Writes()[0].begin() + 140, Writes()[0].end(), [](BYTE b) { return b != 0xFF && b != 0; }))
        << "the text left ink";
    EXPECT_TRUE(BandIsWhite());
}

// Glyphs that ink outside their place (an italic j's tail, an italic f's hook, a combining
// mark the face gives no room) go out whole: the strips hold all the engine draws of them.
TEST_F(RenderedText, StripsHoldGlyphsInkingOutsideTheirPlace)
{
    auto black = Brush::Solid(0, 0);
    for (const qx::gdi::test::OverhangingText& c : qx::gdi::test::OverhangingTexts(40)) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        // The log gathers over the loop, and strips of an earlier text would widen the area
        // accepted for this one.
        ClearLog();
        auto font = Font::Create(c.font);
        ASSERT_NE(font, nullptr);
        auto string = StringObject::Create(*font, c.text, {100, 200});
        ASSERT_NE(string, nullptr);
        ASSERT_TRUE(TextOut(*string, *font, nullptr));

        const SURFOBJ* band = Surface();
        std::vector<BYTE> bits(band->cjBits, 0xFF);
        auto reference = qx::gdi::Surface::Create({band->sizlBitmap, -band->lDelta, BMF_1BPP, false}, bits.data());
        // Drawn without a clip, unlike the strip comparison above, so that ink beyond the text's
        // own rectangle shows up in the reference.
        ASSERT_TRUE(EngTextOut(reference.get(), string.get(), font.get(), nullptr, nullptr, nullptr, black.get(),
                               nullptr, nullptr, kTransparent));
        RECTL sent{};
        for (const RECTL& strip : Strips())
            sent = qx::gdi::Union(sent, strip);
        for (LONG y = 0; y < band->sizlBitmap.cy; ++y) {
            const BYTE* row = reference->Row(y);
            for (LONG x = 0; x < band->sizlBitmap.cx; ++x) {
                // A cleared bit is ink, and the leftmost pixel is the highest bit: x = 13 is in
                // byte 1 under the mask 0x80 >> 5 = 0x04.
                const bool inked = !(row[x >> 3] & (0x80 >> (x & 7)));
                ASSERT_TRUE(!inked || (x >= sent.left && x < sent.right && y >= sent.top && y < sent.bottom))
                    << "ink at " << x << ", " << y << " was cut";
            }
        }
    }
}

TEST_F(RenderedText, ComplexClipOfThreeRectanglesSendsAStripEach)
{
    const RECTL box = string_->rclBkGround;
    const LONG middle = (box.top + box.bottom) / 2;
    // Two rectangles side by side over one of full width cover the text's box without overlap.
    std::vector<RECTL> rects{{box.left, box.top, box.left + 10, middle},
                             {box.left + 10, box.top, box.right, middle},
                             {box.left, middle, box.right, box.bottom}};
    auto clip = Clip::Region(rects);
    ASSERT_TRUE(TextOut(*string_, *font_, clip.get()));
    EXPECT_EQ(Strips().size(), 3u);
    EXPECT_EQ(Writes().size(), 3u);
    EXPECT_TRUE(BandIsWhite());
}

// A strip from x = 13 to 14 starts at byte column 1 and has rows of 4 bytes, 3 of them zero.
TEST_F(RenderedText, NarrowStripHasRowsOfFourBytes)
{
    const RECTL box = string_->rclBkGround;
    auto clip = Clip::Rect({13, box.top, 14, box.bottom});
    ASSERT_TRUE(TextOut(*string_, *font_, clip.get()));
    ASSERT_EQ(Strips().size(), 1u);
    const auto& packet = Writes().at(0);
    const LONG rows = box.bottom - box.top;
    ASSERT_EQ(packet.size(), 140u + 4u * rows);
    // Byte 0 of each row holds pixels 8 to 15 and is left unchecked; bytes 1 to 3 are padding.
    for (LONG row = 0; row < rows; ++row)
        EXPECT_EQ(std::count(packet.begin() + 140 + 4 * row + 1, packet.begin() + 140 + 4 * row + 4, 0), 3);
    EXPECT_TRUE(BandIsWhite());
}

// Text reaching past the band is cut to it before any row is read or whitened.
TEST_F(RenderedText, StripStaysInsideTheSurface)
{
    const LONG height = Surface()->sizlBitmap.cy;
    // Five rows remain below the origin, fewer than the font's height of 40.
    auto low = StringObject::Create(*font_, u"Hi", {2380, height - 5});
    ASSERT_TRUE(TextOut(*low, *font_, nullptr));
    for (const RECTL& strip : Strips()) {
        EXPECT_LE(strip.bottom, height);
        EXPECT_LE(strip.right, Surface()->sizlBitmap.cx);
    }
    EXPECT_TRUE(BandIsWhite());
}

TEST_F(TextPackets, SurfaceWithoutBitsIsRefused)
{
    auto font = MakeFont();
    auto string = StringObject::Create(*font, u"Hi", {100, 200});
    // A copy, so the device's own surface keeps its bits for the teardown.
    SURFOBJ bitless = *Surface();
    bitless.pvBits = nullptr;
    bitless.pvScan0 = nullptr;
    // Cleared first, so the code checked below can't be left over from an earlier call.
    SetLastError(0);
    EXPECT_FALSE(Get<PFN_DrvTextOut>(INDEX_DrvTextOut)(&bitless, string.get(), font.get(), nullptr, nullptr,
                                                       nullptr, foreground_.get(), nullptr, nullptr, kTransparent));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(Writes().empty());
}

} // namespace
} // namespace kmdtest
