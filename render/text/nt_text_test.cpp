// Text through the operating system, end to end: a text packet recorded by RBNTTextOut, the
// page's list played by the render engine, the ink read back from the bands.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>

#include "inc/km_packets.h"
#include "platform/win/global_memory.h"
#include "platform/window/display.h"
#include "render/rb_exports.h"
#include "render/rb_status.h"
#include "platform/window/wingdi.h"
#include "render/text/box_font.h"
#include "render/text/nt_text.h"
#include "render/text/text_test_support.h"
#include "tests/support/private_folder.h"

namespace qx::render {
namespace {

using test::PageRaster;
using test::TextPacket;

constexpr Res_2d kPacketRes{600, 600};

PAGESTUFFtag Page300()
{
    PAGESTUFFtag page = test::Page(4, 128, 128, 384); // portrait: 384 × 512
    page.xRes = page.yRes = 300;
    return page;
}

bool SurfaceIsWhite(RenderBuffer& buffer)
{
    auto* s = static_cast<NTTextSurface*>(GlobalLock(buffer.ntTextSurface));
    if (s == nullptr)
        return false;
    const size_t bytes = static_cast<size_t>(s->rowBytes) * static_cast<size_t>(s->height);
    const bool white = std::all_of(s->bits, s->bits + bytes, [](BYTE b) { return b == 0xFF; });
    GlobalUnlock(buffer.ntTextSurface);
    return white;
}

class NTText : public ::testing::Test {
protected:
    test::RenderJob job;
    test::RecordedPage page{job, Page300()};

    int32_t Draw(const std::vector<BYTE>& packet, const KVRECT* clip = nullptr)
    {
        return RBNTTextOut(&page.handle, &job.dc, nullptr, packet.data(), kPacketRes, nullptr, clip);
    }
    PageRaster Played()
    {
        EXPECT_EQ(page.Close(), 0);
        return test::PlayMono(page);
    }
};

TEST_F(NTText, PacketAt600DpiInksOnlyInsideItsScaledRectangle)
{
    // Glyphs of a 100-pixel em at 600 dpi from (100, 300): 50 pixels at (50, 150) on the page.
    const RECTL ink{90, 200, 400, 330};
    ASSERT_EQ(Draw(TextPacket(u"Arial", u"HIH", 100, 100, 300, 80, ink)), 1);
    EXPECT_TRUE(page.Buffer().systemText);
    EXPECT_TRUE(SurfaceIsWhite(page.Buffer())) << "each packet leaves the surface blank";
    const PageRaster raster = Played();
    const KVRECT box = raster.Bounds();
    EXPECT_GE(box.left, 45);
    EXPECT_GE(box.top, 100);
    EXPECT_LE(box.right, 200);
    EXPECT_LE(box.bottom, 150); // capitals stand on the baseline
    EXPECT_GE(box.bottom, 148);
    // Three capitals of a 50-pixel em: about 36 rows tall, an H some 30 columns wide.
    EXPECT_NEAR(box.bottom - box.top, 36, 3);
    EXPECT_GT(raster.Count(), 600);
    EXPECT_LT(raster.Count(), 3000);
}

TEST_F(NTText, InkOutsideThePacketRectangleIsNotRecorded)
{
    // The rectangle covers only the first glyph's columns.
    ASSERT_EQ(Draw(TextPacket(u"Courier New", u"HH", 100, 100, 300, 120, RECTL{90, 200, 170, 330})), 1);
    const PageRaster raster = Played();
    EXPECT_GT(raster.Count(), 0);
    EXPECT_LE(raster.Bounds().right, 85);
}

TEST_F(NTText, ClipAndNegativeRectangle)
{
    // The rectangle starts left of the page: recorded from x = 0.
    const KVRECT clip{0, 0, 60, 400};
    ASSERT_EQ(Draw(TextPacket(u"Arial", u"HH", 100, 10, 300, 80, RECTL{-10, 200, 300, 330}), &clip), 1);
    const PageRaster raster = Played();
    EXPECT_GT(raster.Count(), 0);
    EXPECT_LE(raster.Bounds().right, 30) << "the clip is scaled to the page as well";
}

TEST_F(NTText, RectangleOffTheSurfaceRecordsNothing)
{
    ASSERT_EQ(Draw(TextPacket(u"Arial", u"H", 100, 100, 300, 0, RECTL{1100, 200, 1400, 330})), 1);
    EXPECT_EQ(Played().Count(), 0);
}

TEST_F(NTText, UnderlineAndBoldAddInk)
{
    const RECTL ink{90, 200, 400, 360};
    test::RenderJob plainJob;
    test::RecordedPage plain{plainJob, Page300()};
    RBNTTextOut(&plain.handle, &plainJob.dc, nullptr, TextPacket(u"Arial", u"H", 100, 100, 300, 0, ink).data(),
                kPacketRes, nullptr, nullptr);
    plain.Close();
    const PageRaster regular = test::PlayMono(plain);

    ASSERT_EQ(Draw(TextPacket(u"Arial", u"H", 100, 100, 300, 0, ink, 0, 0x02 | 0x20)), 1);
    const PageRaster styled = Played();
    EXPECT_GT(styled.Bounds().bottom, 150) << "the underline runs below the baseline";
    EXPECT_GT(styled.Count(), regular.Count() + 50);
}

TEST_F(NTText, NoDeviceContextMeansNoSurfaceAndATryNextTime)
{
    qx::window::SetDisplayAvailable(false);
    const auto packet = TextPacket(u"Arial", u"H", 100, 100, 300, 0, RECTL{90, 200, 400, 330});
    EXPECT_EQ(RBNTTextOut(&page.handle, &job.dc, nullptr, packet.data(), kPacketRes, u"No Such Printer", nullptr), 0);
    EXPECT_EQ(page.Buffer().ntTextSurface, nullptr);
    qx::window::SetDisplayAvailable(true);
    EXPECT_EQ(Draw(packet), 1);
    EXPECT_NE(page.Buffer().ntTextSurface, nullptr);
    RBNTTextClosePage(&page.handle, &job.dc);
    EXPECT_EQ(page.Buffer().ntTextSurface, nullptr);
    RBNTTextClosePage(&page.handle, &job.dc); // nothing left to free
    EXPECT_GT(Played().Count(), 0);
}

TEST_F(NTText, RefusedCalls)
{
    auto packet = TextPacket(u"Arial", u"HH", 100, 100, 300, 80, RECTL{90, 200, 400, 330});
    EXPECT_EQ(RBNTTextOut(nullptr, &job.dc, nullptr, packet.data(), kPacketRes, nullptr, nullptr), kRBBadTarget);
    // Positions that would lie past the packet's stated size.
    KM_TEXTOUT_PACKET head{};
    std::memcpy(&head, packet.data(), sizeof head);
    head.cGlyphs = 1000;
    std::memcpy(packet.data(), &head, sizeof head);
    EXPECT_EQ(Draw(packet), kRBFault);
    EXPECT_EQ(RBNTTextOut(&page.handle, &job.dc, nullptr, nullptr, kPacketRes, nullptr, nullptr), kRBFault);
    EXPECT_EQ(Played().Count(), 0);
}

TEST_F(NTText, TheLeastEmDrawsAsTheLargestHeight)
{
    const auto withEm = [](LONG em) {
        auto packet = TextPacket(u"Arial", u"H", 100, 100, 300, 0, RECTL{90, 200, 400, 330});
        std::memcpy(packet.data() + offsetof(KM_TEXTOUT_PACKET, fwdUnitsPerEm), &em, sizeof em);
        return packet;
    };
    test::RenderJob largestJob;
    test::RecordedPage largest{largestJob, Page300()};
    ASSERT_EQ(RBNTTextOut(&largest.handle, &largestJob.dc, nullptr, withEm(-std::numeric_limits<LONG>::max()).data(),
                          kPacketRes, nullptr, nullptr),
              1);
    ASSERT_EQ(largest.Close(), 0);
    ASSERT_EQ(Draw(withEm(std::numeric_limits<LONG>::min())), 1);
    EXPECT_EQ(Played().ink, test::PlayMono(largest).ink);
}

TEST(NTTextSurface, BookletTurnsTheSurfaceAgainstThePage)
{
    test::RenderJob job;
    WORD booklet = 32;
    std::memcpy(job.dc.abDevmode + (252 - kDevmodeCopyFirst), &booklet, sizeof booklet);
    test::RecordedPage page{job, Page300()}; // portrait, not rotated
    const auto packet = TextPacket(u"Arial", u"H", 100, 100, 300, 0, RECTL{90, 200, 400, 330});
    ASSERT_EQ(RBNTTextOut(&page.handle, &job.dc, nullptr, packet.data(), kPacketRes, nullptr, nullptr), 1);
    auto* s = static_cast<NTTextSurface*>(GlobalLock(page.Buffer().ntTextSurface));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 512);
    EXPECT_EQ(s->height, 384);
    GlobalUnlock(page.Buffer().ntTextSurface);
}

// A landscape page that is not turned keeps its own shape for the text surface, so text on
// its right part prints.
TEST(NTTextSurface, ALandscapePageNotTurnedKeepsItsShape)
{
    test::RenderJob job;
    PAGESTUFFtag landscape = test::Page(3, 128, 128, 512); // 512 × 384
    landscape.xRes = landscape.yRes = 300;
    test::RecordedPage page{job, landscape};
    const auto packet = TextPacket(u"Arial", u"H", 100, 900, 300, 0, RECTL{890, 200, 1000, 330});
    ASSERT_EQ(RBNTTextOut(&page.handle, &job.dc, nullptr, packet.data(), kPacketRes, nullptr, nullptr), 1);
    ASSERT_EQ(page.Close(), 0);
    const PageRaster raster = test::PlayMono(page);
    EXPECT_GT(raster.Count(), 100);
    EXPECT_GE(raster.Bounds().left, 445);
}

// The box font, added for the process once: its glyphs' ink is known to the pixel.
class BoxFontText : public NTText {
protected:
    static void SetUpTestSuite()
    {
        const auto file = folder_.emplace("qxboxfont-") / "qxbox.ttf";
        ASSERT_TRUE(test::WriteBoxFont(file));
        ASSERT_EQ(AddFontResourceExW(file.u16string().c_str(), FR_PRIVATE, nullptr), 1);
    }
    static void TearDownTestSuite() { folder_.reset(); }

    // The raster of boxes given in page pixels.
    PageRaster Boxes(std::initializer_list<KVRECT> boxes) const
    {
        PageRaster raster{page.page.sWidth, page.page.wRows, {}};
        raster.ink.assign(static_cast<size_t>(raster.width) * raster.height, 0);
        for (const KVRECT& box : boxes)
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x)
                    raster.ink[static_cast<size_t>(y) * raster.width + x] = 1;
        return raster;
    }

    static inline std::optional<qx::test::PrivateFolder> folder_;
};

// At 64 pixels to the em on the 600-dpi packet, 32 on the page: a font unit is 1/64 pixel.
constexpr int Px(int units)
{
    return units / 64;
}

TEST_F(BoxFontText, GlyphsLandOnTheirPixels)
{
    // H from (200, 400), I 32 packet pixels further: on the page baselines at row 200.
    const RECTL ink{150, 300, 300, 460};
    ASSERT_EQ(Draw(TextPacket(u"QX Box", u"HI", 64, 200, 400, 32, ink)), 1);
    EXPECT_TRUE(SurfaceIsWhite(page.Buffer()));
    const PageRaster expected = Boxes(
        {{static_cast<SHORT>(100 + Px(test::kBoxH.left)), static_cast<SHORT>(200 - Px(test::kBoxH.top)),
          static_cast<SHORT>(100 + Px(test::kBoxH.right)), static_cast<SHORT>(200 - Px(test::kBoxH.bottom))},
         {static_cast<SHORT>(116 + Px(test::kBoxI.left)), static_cast<SHORT>(200 - Px(test::kBoxI.top)),
          static_cast<SHORT>(116 + Px(test::kBoxI.right)), static_cast<SHORT>(200 - Px(test::kBoxI.bottom))}});
    const PageRaster played = Played();
    EXPECT_EQ(played.Count(), expected.Count());
    EXPECT_EQ(played.ink, expected.ink);
}

TEST_F(BoxFontText, TheInkRectangleCutsExactly)
{
    // The rectangle ends at page column 106 and row 190: the H's right part and its lower rows go.
    ASSERT_EQ(Draw(TextPacket(u"QX Box", u"H", 64, 200, 400, 0, RECTL{150, 300, 212, 380})), 1);
    const PageRaster played = Played();
    EXPECT_EQ(played.ink, Boxes({{102, 184, 106, 190}}).ink);
}

TEST_F(BoxFontText, AQuarterTurnedTransformTurnsTheGlyph)
{
    auto packet = TextPacket(u"QX Box", u"H", 64, 200, 400, 0, RECTL{100, 300, 300, 420});
    KM_TEXTOUT_PACKET head{};
    std::memcpy(&head, packet.data(), sizeof head);
    const FLOAT s = 64.0f / 2048, turned[6] = {0, -s, s, 0, 0, 0}; // the baseline runs up the page
    std::memcpy(head.xform, turned, sizeof turned);
    std::memcpy(packet.data(), &head, sizeof head);
    ASSERT_EQ(Draw(packet), 1);
    // Glyph x runs up from the baseline point (100, 200), glyph height to the left.
    EXPECT_EQ(Played().ink, Boxes({{100 - 16, 200 - 10, 100, 200 - 2}}).ink);
}

} // namespace
} // namespace qx::render
