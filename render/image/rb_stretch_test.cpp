// RBStretchDIBits on both roads, and the run-length reader.
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/win/dib.h"
#include "render/buffer/rb_geometry.h"
#include "render/image/dib_view.h"
#include "render/image/rb_stretch.h"
#include "render/image/rgb_reducer.h"
#include "render/image/rle_reader.h"
#include "render/rb_exports.h"
#include "render/rpl_playback.h"
#include "render/test/rb_test_support.h"

namespace qx::render::test {
namespace {

// A DIB in memory: a header with room for 256 colours whatever the depth, and pixels of zeros
// unless data is given. The height passed in must be positive because it sizes the pixels; a
// top-down DIB is made by negating biHeight afterwards.
struct Dib {
    Dib(int width, int height, int bits, DWORD compression = BI_RGB, Bytes data = {})
    {
        info.resize(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
        *header = BITMAPINFOHEADER{40, width, height, 1, static_cast<WORD>(bits), compression, 0, 0, 0, 0, 0};
        // Rows are padded to four bytes: 100 pixels of 4 bits give (400 + 31) / 8 = 53, cut to 52.
        const DWORD stride = ((bits * width + 31) / 8) & ~3u;
        pixels = data.empty() ? Bytes(stride * height) : data;
        header->biSizeImage = static_cast<DWORD>(pixels.size());
    }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    RGBQUAD* Colours() { return reinterpret_cast<BITMAPINFO*>(info.data())->bmiColors; }

    Bytes info;
    Bytes pixels;
};

// The records the page's band 0 selects, by type, once the page is closed.
std::vector<Bytes> BandZeroObjects(RecordedPage& page, WORD type)
{
    // The page is closed before its list is played, so a test does its drawing first and reads the
    // objects last.
    page.Close();
    std::vector<Bytes> found;
    const std::vector<PlayedBand> bands = PlayAll(page.list);
    for (const auto& [id, bytes] : bands[0].objects) {
        RPLRecordHeader header;
        std::memcpy(&header, bytes.data(), sizeof header);
        if (header.wType == type)
            found.push_back(bytes);
    }
    return found;
}

// Draws at 10, 10 with a plain copy on a page made anew for each test. job_ is declared before
// page_ because page_ is built from it.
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
    std::vector<Bytes> Objects(WORD type) { return BandZeroObjects(page_, type); }

    RenderJob job_;
    RecordedPage page_{job_, Page(2, 200, 200, 400)};
};

// Going from 10000 pixels to 2500 takes the scaling road, so a bitmap record is expected, yet the
// returned count is the 100 source rows.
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

// The one destination pixel covers all three source pixels, so red is (30 + 60 + 90) / 3 = 60.
// Source bytes run blue, green, red, but the planes come out red first, each row padded to 4
// bytes, hence the indexes 0, 4 and 8.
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

// The first part draws an 8-bit DIB, which becomes an image because 32 x 32 is not smaller than 16
// x 16. The 1-bit DIB takes the same road although it is reduced, since its depth alone decides.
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
    // Objects has closed the fixture's page, so this draw gets a job and page of its own.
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
    // Only the second case is reduced in area and scaled. In the third, destination rows 190 to
    // 229 meet a page of 200 rows, which leaves 10 of 40 and so 20 * 10 / 40 = 5 source rows. The
    // fourth is cut at the right only, so its 10 rows all count.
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

// The red, green and blue planes a reduced 24-bit DIB should give: each pixel the mean of its
// block of the DIB as the page sees it, after the clip and the page's turn.
Bytes ExpectedPlanes(const Dib& dib, KVRECT source, KVRECT dest, const KVRECT& clip, bool turned, int pageRows)
{
    // Follows RBStretch's order, the cut before the turn, and uses the same clip, turn and block
    // functions. What it does differently is to read each pixel through Sample, so it checks the
    // reducer's walk over the rows in place.
    RBClipStretch(&clip, dest, source);
    if (turned) {
        // biHeight is negative for a top-down DIB, while the turn needs the number of rows.
        source = RBTurnRect(source, std::abs(dib.Info()->bmiHeader.biHeight));
        dest = RBTurnRect(dest, pageRows);
    }
    DibView view;
    view.Open(dib.Info(), dib.pixels.data(), turned);
    Bytes planes;
    for (int y = 0; y < dest.bottom - dest.top; ++y) {
        const SourceBlock rows = SourceBlockOf(y, source.bottom - source.top, dest.bottom - dest.top);
        for (const int shift : {16, 8, 0})
            for (int x = 0; x < dest.right - dest.left; ++x) {
                const SourceBlock columns = SourceBlockOf(x, source.right - source.left, dest.right - dest.left);
                int sum = 0;
                for (int v = rows.first; v < rows.first + rows.count; ++v)
                    for (int u = columns.first; u < columns.first + columns.count; ++u)
                        sum += view.Sample(source.left + u, source.top + v) >> shift & 0xFF;
                // The division drops the remainder, so a sum of 11 over 4 pixels gives 2; the
                // reducer has to round the same way to match.
                planes.push_back(static_cast<BYTE>(sum / (rows.count * columns.count)));
            }
    }
    return planes;
}

// The planes of a bitmap record without the padding of their rows.
Bytes StripPlanes(const Bytes& record)
{
    RPLBitmapHeader header;
    std::memcpy(&header, record.data(), sizeof header);
    Bytes planes;
    const BYTE* row = record.data() + RPLBitmapPixelOffset(header.wPaletteEntries);
    // A row of the picture is three plane rows, so 3 * wHeight rows are walked, wWidthBytes apart,
    // keeping the first wWidth bytes of each.
    for (int r = 0; r < 3 * header.wHeight; ++r, row += header.wWidthBytes)
        planes.insert(planes.end(), row, row + header.wWidth);
    return planes;
}

TEST(StretchReduction, EachPixelIsTheMeanOfItsBlockUprightOrTurnedWholeOrClipped)
{
    // Each shape must cover less area than its source, or the stretch becomes an image and leaves
    // no bitmap to compare. The third, taller than its source, still passes with 11 * 16 = 176
    // against 270.
    const struct {
        const char* what;
        WORD srcWidth, srcHeight, destWidth, destHeight;
    } shapes[] = {
        {"one or two pixels a side", 27, 25, 20, 19},
        {"two by two", 24, 20, 12, 10},
        {"reduced across, enlarged down", 30, 9, 11, 16},
        {"three and more a side", 40, 31, 9, 8},
        {"enlarged across, two rows down", 10, 40, 13, 20},
    };
    // With dest starting at 10, 12 the cut takes 4 columns and 3 rows off its top left. For 27 x
    // 25 drawn at 20 x 19 the source then starts at column 4 * 27 / 20 = 5 and row 3 * 25 / 19 =
    // 3.
    const KVRECT whole{0, 0, 400, 400}, cut{14, 15, 26, 24};
    for (const auto& s : shapes)
        for (const bool topDown : {false, true})
            for (const BYTE turned : {0, 1})
                for (const KVRECT* clip : {&whole, &cut}) {
                    SCOPED_TRACE(testing::Message() << s.what << (topDown ? ", top-down" : "")
                                                    << (turned != 0 ? ", turned" : "") << (clip == &cut ? ", clipped" : ""));
                    Dib dib(s.srcWidth, s.srcHeight, 24);
                    // Scattered values make neighbouring pixels differ, so a block read from a
                    // wrong row or column is likely to change the mean.
                    for (size_t i = 0; i < dib.pixels.size(); ++i)
                        dib.pixels[i] = static_cast<BYTE>(i * 2654435761u >> 13);
                    if (topDown)
                        reinterpret_cast<BITMAPINFOHEADER*>(dib.info.data())->biHeight *= -1;
                    RenderJob job;
                    PAGESTUFFtag square = Page(2, 200, 200, 400);
                    square.bRotated = turned;
                    RecordedPage page(job, square);
                    DRAWMODE mode{};
                    const KVRECT dest{10, 12, static_cast<SHORT>(10 + s.destWidth), static_cast<SHORT>(12 + s.destHeight)};
                    RBStretchDIBits(&page.handle, &job.dc, 0, dest.left, dest.top, s.destWidth, s.destHeight, 0, 0,
                                    s.srcWidth, s.srcHeight, dib.pixels.data(), dib.Info(), nullptr, 0x00CC0020,
                                    nullptr, &mode, clip, 0, nullptr, 0);
                    const std::vector<Bytes> strips = BandZeroObjects(page, kRPLBitmap);
                    ASSERT_EQ(strips.size(), 1u);
                    const KVRECT source{0, 0, static_cast<SHORT>(s.srcWidth), static_cast<SHORT>(s.srcHeight)};
                    EXPECT_EQ(StripPlanes(strips[0]), ExpectedPlanes(dib, source, dest, *clip, turned != 0, 400));
                }
}

// The stream holds an end of line at the start of row 0, five 7s, an end of line, three 9s and the
// end of the bitmap; the last pair, 4, 4, must never be drawn. The buffer is reused, so row 1 also
// shows that ReadRow clears what row 0 left behind.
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

// The run of 8 pixels alternates 1 and 2 and is one longer than the width of 7. The row is rounded
// up to 8 pixels, 4 bytes, so the last half byte is kept too.
TEST(DIBRle, OddWidthRle4RowsHoldAnEvenNumberOfPixels)
{
    const Bytes stream = {8, 0x12};
    DIBRleReader reader(stream.data(), 2, 7, 1, false);
    EXPECT_EQ(reader.RowBytes(), 4u);
    Bytes row(4);
    reader.ReadRow(row.data(), 0);
    EXPECT_EQ(row, (Bytes{0x12, 0x12, 0x12, 0x12}));
}

// 0, 2 is a move, here 200 right and 250 down, beyond the 100 x 100 bitmap; 0, 40 then announces
// 40 literal pixels with no bytes left in the stream. Each row is read into the same buffer, so
// the comparison sees the last one.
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
