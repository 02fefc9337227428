// RBBitBlt, RBRealizeObject and drawing into memory bitmaps (target buffers).
#include <cstring>

#include <gtest/gtest.h>

#include "render/bitmap/bitmap_object.h"
#include "render/rb_exports.h"
#include "render/rb_status.h"
#include "render/test/fake_engine.h"
#include "render/test/rb_test_support.h"

namespace qx::render::test {
namespace {

// Gives each test an open page of eight bands of 256 rows, 400 pixels wide. job_ is declared first
// because page_ is built from it and must be destroyed before it.
class BlitTest : public testing::Test {
protected:
    // Copy mode, opaque background, black text on white; a test changes just the field it is
    // about.
    BlitTest() { mode_.Rop2 = 13, mode_.bkMode = 2, mode_.TextColor = 0x000000, mode_.bkColor = 0xFFFFFF; }

    RenderJob job_;
    RecordedPage page_{job_, Page(8, 256, 256, 400)};
    DRAWMODE mode_{};
};

TEST_F(BlitTest, ABlitOutsideThePageRecordsNothing)
{
    BYTE bits[4] = {};
    BITMAP_DESC source{0, 1, 1, 4, 1, 1, bits, 4, &job_.dc};
    // Column 400 is one past the page's last, so clipping leaves left = right = 400. An empty blit
    // counts as success, hence 1 with nothing recorded.
    EXPECT_EQ(RBBitBlt(&page_.handle, &job_.dc, 400, 5, &source, 0, 0, 1, 1, 0x00CC0020, nullptr, &mode_, 1), 1);
    page_.Close();
    EXPECT_EQ(+page_.list.recordsReceived, 0u);
}

TEST_F(BlitTest, BlacknessIsAFillWithTheBlackPlainBrush)
{
    // Source and brush are both null: the operation is handled before the source check and
    // realizes a brush of its own.
    EXPECT_EQ(RBBitBlt(&page_.handle, &job_.dc, 10, 10, nullptr, 0, 0, 20, 20, 0x00000042, nullptr, &mode_, 1), 1);
    page_.Close();
    const Bytes ops = BandOps(page_.list, 0);
    // The plain colour reference is stored low byte first: three zero bytes for black, then the
    // 0xFF that marks a plain colour.
    const Bytes select = {16, 0x00, 0x00, 0x00, 0xFF};
    EXPECT_NE(std::search(ops.begin(), ops.end(), select.begin(), select.end()), ops.end());
    EXPECT_NE(std::find(ops.begin(), ops.end(), BYTE{64}), ops.end());
}

TEST_F(BlitTest, ATallMonoSourceIsOneStripPerBandWithItsPalette)
{
    // 100 mono pixels need 13 bytes, kept here in rows of 16. The strip's row size also comes to
    // 16, so whole rows are copied.
    std::vector<BYTE> bits(16 * 2000, 0xF0);
    BITMAP_DESC source{0, 100, 2000, 16, 1, 1, bits.data(), 16 * 2000, &job_.dc};
    // Red, so that a palette written in the wrong byte order would show.
    mode_.TextColor = 0x0000FF;
    EXPECT_EQ(RBBitBlt(&page_.handle, &job_.dc, 0, 0, &source, 0, 0, 100, 2000, 0x00CC0020, nullptr, &mode_, 1), 1);
    page_.Close();
    const std::vector<PlayedBand> bands = PlayAll(page_.list);
    for (WORD band = 0; band < 8; ++band) {
        ASSERT_EQ(bands[band].objects.size(), 1u) << band;
        const Bytes& record = bands[band].objects.begin()->second;
        RPLBitmapHeader header;
        std::memcpy(&header, record.data(), sizeof header);
        // Seven full bands take 1792 rows, which leaves 208 for the last.
        EXPECT_EQ(+header.wHeight, band < 7 ? 256 : 2000 - 7 * 256);
        EXPECT_EQ(+header.wWidthBytes, 16);
        // Header, two palette entries, padding, pixels: 34 + 6 + 4 + 16 * 256 = 4140 in a full
        // band and 44 + 16 * 208 = 3372 in the last. The palette counts although the strip's
        // memory never held it.
        EXPECT_EQ(+header.hdr.dwLength, 34 + 6 + 4 + 16u * header.wHeight);
        EXPECT_EQ(Bytes(record.begin() + 34, record.begin() + 44), (Bytes{0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}))
            << "text colour for 0 bits, background for 1 bits, blue first, then 4 zero bytes";
        // Byte 44 is the first pixel byte, which shows that the padding was written before the
        // pixels.
        EXPECT_EQ(record[44], 0xF0);
    }
}

TEST_F(BlitTest, AMagnifiedBlitCoversScaleRowsPerSourceRow)
{
    std::vector<BYTE> bits(4 * 200, 0x0F);
    BITMAP_DESC source{0, 16, 200, 4, 1, 1, bits.data(), 4 * 200, &job_.dc};
    // The destination is scaled as well: 5, 100 becomes page pixel 10, 200, and 200 source rows
    // cover 400 page rows.
    EXPECT_EQ(RBBitBlt(&page_.handle, &job_.dc, 5, 100, &source, 0, 0, 16, 200, 0x00CC0020, nullptr, &mode_, 2), 1);
    page_.Close();
    const std::vector<PlayedBand> bands = PlayAll(page_.list);
    // Destination rows 200..599 at scale 2: source rows 0..27 in band 0, then 128 per band.
    const WORD expected[] = {28, 128, 44};
    for (WORD band = 0; band < 3; ++band) {
        ASSERT_EQ(bands[band].objects.size(), 1u) << band;
        RPLBitmapHeader header;
        std::memcpy(&header, bands[band].objects.begin()->second.data(), sizeof header);
        EXPECT_EQ(+header.wHeight, expected[band]) << band;
        const Bytes codes = OpCodes(BandOps(page_.list, band));
        EXPECT_NE(std::find(codes.begin(), codes.end(), BYTE{81}), codes.end());
    }
    const Bytes ops = BandOps(page_.list, 0);
    // The op code is followed by the factor as a 16-bit value, low byte first.
    const Bytes blit = {81, 2, 0};
    EXPECT_NE(std::search(ops.begin(), ops.end(), blit.begin(), blit.end()), ops.end()) << "factor 2";
}

TEST(RBBlitRotated, TheStripHoldsTheSourceInPageOrientation)
{
    RenderJob job;
    PAGESTUFFtag description = Page(3, 100, 100, 300);
    description.bRotated = 1;
    RecordedPage page(job, description);
    // Source 8 × 2: row 0 = 1000 0000, row 1 = 0100 0000.
    BYTE bits[8] = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
    BITMAP_DESC source{0, 8, 2, 4, 1, 1, bits, 8, &job.dc};
    DRAWMODE mode{};
    mode.Rop2 = 13;
    EXPECT_EQ(RBBitBlt(&page.handle, &job.dc, 10, 20, &source, 0, 0, 8, 2, 0x00CC0020, nullptr, &mode, 1), 1);
    page.Close();
    const std::vector<PlayedBand> bands = PlayAll(page.list);
    ASSERT_EQ(bands[0].objects.size(), 1u);
    const Bytes& record = bands[0].objects.begin()->second;
    RPLBitmapHeader header;
    std::memcpy(&header, record.data(), sizeof header);
    EXPECT_EQ(+header.wWidth, 2) << "source rows across";
    EXPECT_EQ(+header.wHeight, 8) << "source columns down";
    const BYTE* pixels = record.data() + RPLBitmapPixelOffset(2);
    // Strip row 0 is source column 0 read from the bottom row up: 0 then 1.
    EXPECT_EQ(pixels[0], 0x40);
    EXPECT_EQ(pixels[4], 0x80) << "column 1: row 1 set, read first";
    // Placed at the turned corner: x = 300 − 22 = 278, y = 10.
    const Bytes codes = OpCodes(BandOps(page.list, 0));
    EXPECT_NE(std::find(codes.begin(), codes.end(), BYTE{81}), codes.end());
}

TEST(RBRealize, SizesHatchesAndPatterns)
{
    RenderJob job;
    PAGESTUFFtag description = Page(3, 100, 100, 300);
    description.bRotated = 1;
    RecordedPage page(job, description);
    // Without a logical object the call only reports how many bytes the caller must provide; a
    // kind it does not realize reports 0.
    EXPECT_EQ(RBRealizeObject(&page.handle, &job.dc, 1, nullptr, nullptr, nullptr), sizeof(RBPhysPen));
    EXPECT_EQ(RBRealizeObject(&page.handle, &job.dc, 2, nullptr, nullptr, nullptr), sizeof(RBPhysBrush));
    EXPECT_EQ(RBRealizeObject(&page.handle, &job.dc, 4, nullptr, nullptr, nullptr), 0u);

    RBPhysBrush hatched{};
    RPLLogBrush horizontal{kBrushHatched, 0, 0, {}};
    RBRealizeObject(&page.handle, &job.dc, 2, &horizontal, &hatched, nullptr);
    // Hatch 0 is horizontal and 1 is vertical in GDI, so a quarter turn of the page swaps them.
    EXPECT_EQ(+hatched.record.brush.wHatch, 1) << "turned on a rotated page";

    BYTE bits[8 * 4];
    // Only the first byte of each four-byte row carries pixels; the other three are row padding
    // and stay unset.
    for (int r = 0; r < 8; ++r)
        bits[r * 4] = 0xF0;
    BITMAP_DESC pattern{0, 8, 8, 4, 1, 1, bits, 32, &job.dc};
    RPLLogBrush logical{kBrushPattern, 0, 0, {}};
    const BITMAP_DESC* address = &pattern;
    // A pattern brush carries the address of its bitmap description in its trailing bytes. It is
    // copied bytewise because a byte array promises no pointer alignment.
    std::memcpy(logical.abRest, &address, sizeof address);
    RBPhysBrush brush{};
    // Rotation is switched off so that the pattern's first byte can be compared directly with the
    // source row: 0xF0 inverted is 0x0F.
    page.handle.page->Page().bRotated = 0;
    ASSERT_EQ(RBRealizeObject(&page.handle, &job.dc, 2, &logical, &brush, nullptr), sizeof(RBPhysBrush));
    ASSERT_NE(brush.pattern, nullptr);
    EXPECT_EQ(+brush.pattern->Pixels()[0], 0x0F) << "inverted";
    EXPECT_EQ(Bytes(brush.record.brush.abRest, brush.record.brush.abRest + 8), Bytes(8, 0)) << "no address recorded";
    const RBRef id = page.Buffer().PutBrush(brush);
    // PutBrush takes one id for the pattern and the next for the brush, so the brush's colour
    // field must name the id just before its own.
    EXPECT_EQ(+brush.record.brush.dwColour, id - 1) << "the pattern record is written first";
    // A negative kind releases what realizing that kind created.
    RBRealizeObject(&page.handle, &job.dc, -2, nullptr, &brush, nullptr);
    EXPECT_EQ(+brush.pattern, nullptr);
    // A second release, now with a null pattern, must also go through.
    RBRealizeObject(&page.handle, &job.dc, -2, nullptr, &brush, nullptr);
}

// Drawing into a memory bitmap goes through a target buffer kept on the device handle, beside the
// page's own buffer. The cases cover both accepted formats and one refused format, and the page's
// list must stay empty throughout.
TEST(RBTarget, MemoryBitmapsAreDrawnAtOnce)
{
    RenderJob job;
    RecordedPage page(job, Page(3, 100, 100, 300));
    FakeEngine engine;
    std::vector<BYTE> mono(4 * 20), rgb(3 * 20 * 20), odd(20 * 20);
    // The leading 0 matters here: RBSelectTarget reads the first word of a target and takes zero
    // to mean a bitmap rather than a device context.
    BITMAP_DESC monoBitmap{0, 20, 20, 4, 1, 1, mono.data(), 80, &job.dc};
    BITMAP_DESC rgbBitmap{0, 20, 20, 20, 3, 8, rgb.data(), 400, &job.dc};
    BITMAP_DESC oddBitmap{0, 20, 20, 20, 1, 8, odd.data(), 400, &job.dc};
    DRAWMODE mode{};
    mode.Rop2 = 13;
    mode.bkMode = 2;
    RBPhysBrush brush{{{}, {kBrushSolid, 0x00FF00, 0, {}}}, 0, 0, nullptr};
    // The corners 2, 3 and 12, 8 span 10 columns and 5 rows, which is the fill expected below.
    const KVPOINT corners[2] = {{2, 3}, {12, 8}};
    EXPECT_EQ(RBOutput(&page.handle, &monoBitmap, 6, 2, corners, nullptr, &brush, &mode, nullptr, nullptr, nullptr,
                       nullptr),
              1);
    ASSERT_NE(page.handle.target, nullptr);
    EXPECT_EQ(page.handle.target->Mode(), 0u);
    ASSERT_FALSE(engine.calls.empty());
    EXPECT_EQ(engine.calls.front(), "begin 20x20");
    EXPECT_NE(std::find(engine.calls.begin(), engine.calls.end(), "brush 0"), engine.calls.end());
    // Checked before the page is closed, so the fill must have happened during the call.
    EXPECT_EQ(engine.calls.back(), "fill 10x5");

    RBOutput(&page.handle, &rgbBitmap, 6, 2, corners, nullptr, &brush, &mode, nullptr, nullptr, nullptr, nullptr);
    // The old target buffer is deleted when the format changes, so a pointer to it must not be
    // kept across drawing calls.
    EXPECT_EQ(page.handle.target->Mode(), 15u) << "a new target buffer for the other format";
    // One plane of 8 bits is neither of the two accepted formats, so no target can be selected and
    // the output call is refused.
    EXPECT_EQ(RBOutput(&page.handle, &oddBitmap, 6, 2, corners, nullptr, &brush, &mode, nullptr, nullptr, nullptr,
                       nullptr),
              0xFFFF);
    page.Close();
    EXPECT_EQ(+page.list.recordsReceived, 0u) << "nothing reaches the page's list";
}

} // namespace
} // namespace qx::render::test
