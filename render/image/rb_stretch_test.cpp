// RBStretchDIBits on both roads, and the run-length reader.
#include <cstring>

#include <gtest/gtest.h>

#include "platform/win/dib.h"
#include "render/image/rle_reader.h"
#include "render/rb_exports.h"
#include "render/rpl_playback.h"
#include "render/test/rb_test_support.h"

namespace qx::render::test {
namespace {

struct Dib {
    Dib(int width, int height, int bits, DWORD compression = BI_RGB, Bytes data = {})
    {
        info.resize(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
        *header = BITMAPINFOHEADER{40, width, height, 1, static_cast<WORD>(bits), compression, 0, 0, 0, 0, 0};
        const DWORD stride = ((bits * width + 31) / 8) & ~3u;
        pixels = data.empty() ? Bytes(stride * height) : data;
        header->biSizeImage = static_cast<DWORD>(pixels.size());
    }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    RGBQUAD* Colours() { return reinterpret_cast<BITMAPINFO*>(info.data())->bmiColors; }

    Bytes info;
    Bytes pixels;
};

class StretchTest : public testing::Test {
protected:
    WORD Stretch(Dib& dib, WORD destWidth, WORD destHeight, WORD srcWidth, WORD srcHeight, INT substituteBlack = 0)
    {
        DRAWMODE mode{};
        mode.Rop2 = 13;
        mode.bkMode = 2;
        return RBStretchDIBits(&page_.handle, &job_.dc, 0, 10, 10, destWidth, destHeight, 0, 0, srcWidth, srcHeight,
                               dib.pixels.data(), dib.Info(), nullptr, 0x00CC0020, nullptr, &mode, nullptr, 0, nullptr,
                               substituteBlack);
    }
    // The records the page's band 0 selects, by type.
    std::vector<Bytes> Objects(WORD type)
    {
        page_.Close();
        std::vector<Bytes> found;
        const std::vector<PlayedBand> bands = PlayAll(page_.list);
        for (const auto& [id, bytes] : bands[0].objects) {
            RPLRecordHeader header;
            std::memcpy(&header, bytes.data(), sizeof header);
            if (header.wType == type)
                found.push_back(bytes);
        }
        return found;
    }

    RenderJob job_;
    RecordedPage page_{job_, Page(2, 200, 200, 400)};
};

TEST_F(StretchTest, AReducedFourBitDibIsScaledIntoBitmaps)
{
    Dib dib(100, 100, 4);
    // Top-down row 0 (stored last): pixels 0x1, 0x2, 0x3, 0x4 ...
    for (int x = 0; x < 50; ++x)
        dib.pixels[99 * 52 + x] = static_cast<BYTE>(((2 * x) & 0xF) << 4 | ((2 * x + 1) & 0xF));
    EXPECT_EQ(Stretch(dib, 50, 50, 100, 100), 100);
    const std::vector<Bytes> bitmaps = Objects(kRPLBitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    RPLBitmapHeader header;
    std::memcpy(&header, bitmaps[0].data(), sizeof header);
    EXPECT_EQ(+header.wWidth, 50);
    EXPECT_EQ(+header.wHeight, 50);
    EXPECT_EQ(+header.bBitsPixel, 4);
    EXPECT_EQ(+header.wPaletteEntries, 16);
    // Destination pixel i of the top row is the top-left source pixel 2i: 0, 2, 4, ...
    const BYTE* row0 = bitmaps[0].data() + RPLBitmapPixelOffset(16);
    EXPECT_EQ(row0[0], 0x02);
    EXPECT_EQ(row0[1], 0x46);
}

TEST_F(StretchTest, ReducedRgbPixelsAreTheMeanOfTheirBlock)
{
    Dib dib(3, 1, 24);
    const BYTE pixels[] = {0, 0, 30, 0, 0, 60, 0, 0, 90};
    std::memcpy(dib.pixels.data(), pixels, sizeof pixels);
    EXPECT_EQ(Stretch(dib, 1, 1, 3, 1), 1);
    const std::vector<Bytes> bitmaps = Objects(kRPLBitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    const BYTE* planes = bitmaps[0].data() + RPLBitmapPixelOffset(0);
    EXPECT_EQ(planes[0], 60) << "red";
    EXPECT_EQ(planes[4], 0) << "green";
    EXPECT_EQ(planes[8], 0) << "blue";
}

TEST_F(StretchTest, OneBitDibsAreImagesAndBlackIsSubstitutedInThePalette)
{
    Dib dib(16, 16, 8);
    dib.Colours()[0] = {0, 0, 0, 0};
    dib.Colours()[1] = {10, 20, 30, 0};
    EXPECT_EQ(Stretch(dib, 32, 32, 16, 16, 1), 16);
    const std::vector<Bytes> images = Objects(kRPLImage);
    ASSERT_EQ(images.size(), 1u);
    RPLImageHeader header;
    std::memcpy(&header, images[0].data(), sizeof header);
    EXPECT_EQ(+header.dwSubstituteBlack, 1u);
    EXPECT_EQ(+header.wPaletteEntries, 256);
    const BYTE* palette = images[0].data() + sizeof header;
    EXPECT_EQ(Bytes(palette, palette + 6), (Bytes{2, 2, 2, 10, 20, 30}));

    Dib mono(10, 10, 1);
    RenderJob job;
    RecordedPage page(job, Page(2, 200, 200, 400));
    DRAWMODE mode{};
    EXPECT_EQ(RBStretchDIBits(&page.handle, &job.dc, 0, 0, 0, 5, 5, 0, 0, 10, 10, mono.pixels.data(), mono.Info(),
                              nullptr, 0x00CC0020, nullptr, &mode, nullptr, 0, nullptr, 0),
              10);
}

// The result counts the source rows drawn, the same on an upright and on a turned page, on
// both roads: enlarged (images) and reduced (scaled bitmaps), whole and cut by the page.
TEST(StretchResult, CountsTheDibsRowsOnATurnedPageToo)
{
    const struct {
        SHORT destX, destY;
        WORD destWidth, destHeight, srcWidth, srcHeight;
        WORD rows;
    } cases[] = {
        {10, 10, 60, 20, 30, 10, 10},
        {10, 10, 15, 5, 30, 10, 10},
        {10, 190, 60, 40, 30, 20, 5},
        {180, 10, 40, 20, 20, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destY);
        for (const BYTE turned : {0, 1}) {
            Dib dib(c.srcWidth, c.srcHeight, 8);
            RenderJob job;
            PAGESTUFFtag square = Page(2, 100, 100, 200);
            square.bRotated = turned;
            RecordedPage page(job, square);
            DRAWMODE mode{};
            EXPECT_EQ(RBStretchDIBits(&page.handle, &job.dc, 0, c.destX, c.destY, c.destWidth, c.destHeight, 0, 0,
                                      c.srcWidth, c.srcHeight, dib.pixels.data(), dib.Info(), nullptr, 0x00CC0020,
                                      nullptr, &mode, nullptr, 0, nullptr, 0),
                      c.rows)
                << (turned != 0 ? "turned" : "upright");
        }
    }
}

TEST(DIBRle, EndOfLineAndEndOfBitmap)
{
    const Bytes stream = {0, 0, 5, 7, 0, 0, 3, 9, 0, 1, 4, 4};
    DIBRleReader reader(stream.data(), static_cast<DWORD>(stream.size()), 10, 3, true);
    Bytes row(10);
    reader.ReadRow(row.data(), 0);
    EXPECT_EQ(row, (Bytes{7, 7, 7, 7, 7, 0, 0, 0, 0, 0})) << "0, 0 at a row's start is ignored; later it ends the row";
    reader.ReadRow(row.data(), 1);
    EXPECT_EQ(row, (Bytes{9, 9, 9, 0, 0, 0, 0, 0, 0, 0}));
    reader.ReadRow(row.data(), 2);
    EXPECT_EQ(row, Bytes(10, 0)) << "the end of the bitmap stays";
}

TEST(DIBRle, OddWidthRle4RowsHoldAnEvenNumberOfPixels)
{
    const Bytes stream = {8, 0x12};
    DIBRleReader reader(stream.data(), 2, 7, 1, false);
    EXPECT_EQ(reader.RowBytes(), 4u);
    Bytes row(4);
    reader.ReadRow(row.data(), 0);
    EXPECT_EQ(row, (Bytes{0x12, 0x12, 0x12, 0x12}));
}

TEST(DIBRle, ReadsStopAtTheStatedSize)
{
    const Bytes stream = {0, 2, 200, 250, 0, 40};
    DIBRleReader reader(stream.data(), 6, 100, 100, true);
    Bytes row(100);
    for (DWORD r = 0; r < 100; ++r)
        reader.ReadRow(row.data(), r);
    EXPECT_EQ(row, Bytes(100, 0)) << "a literal run past the end is not read";
}

} // namespace
} // namespace qx::render::test
