// The band bitmap: row layout, the row cursor and giving memory back.
#include <gtest/gtest.h>

#include "common/csmemcollection.h"
#include "inc/cpp_bitmap.h"
#include "inc/device_context.h"

namespace {

// Gives each test its own collection and checks at the end that nothing is still allocated from
// it, so a test that keeps a descriptor fails. The pixels come from the heap and are not part of
// that count.
class BitmapTest : public testing::Test {
protected:
    void SetUp() override { dc_.pMemBitmaps = new CSMemCollection(); }
    void TearDown() override
    {
        EXPECT_EQ(dc_.pMemBitmaps->GetAmountAllocated(), 0u);
        delete dc_.pMemBitmaps;
    }
    DeviceContext dc_{};
};

TEST_F(BitmapTest, RowsHoldTheirPlanesOneAfterAnother)
{
    BITMAP_OBJ band;
    int32_t status = -1;
    // Asks for 33 by 3 pixels in 2 planes of 1 bit, filled with 0xAB and owned by the object.
    band.Create(&dc_, 33, 3, 2, 1, 0, &status, 0xAB, 1);
    ASSERT_EQ(status, 0);
    // 33 one-bit pixels take 5 bytes, padded to 8.
    EXPECT_EQ(band.pDesc->bmWidthBytes, 8);
    // One plane is 8 bytes times 3 rows. The next row is 16 bytes on, because both planes of a row
    // come first.
    EXPECT_EQ(band.pDesc->dwPlaneSize, 24u);
    EXPECT_EQ(band.pDesc->pDeviceContext, &dc_);
    EXPECT_EQ(band.GetRow(0)[0], 0xAB);
    EXPECT_EQ(band.GetRow(1), band.GetRow(0) + 8);
    EXPECT_EQ(band.GetNextRow(0), band.GetRow(0) + 16);
    EXPECT_EQ(band.pPrevRow, nullptr);
    EXPECT_EQ(band.GetRow(2), nullptr);

    // Two steps from row 0 reach row 2, the last one, which has a previous row but no next one.
    EXPECT_EQ(band.NextRow(), 0);
    EXPECT_EQ(band.NextRow(), 0);
    EXPECT_EQ(band.wRow, 2);
    EXPECT_EQ(band.GetNextRow(0), nullptr);
    EXPECT_NE(band.pPrevRow, nullptr);
    EXPECT_EQ(band.NextRow(), kBitmapEnd);
    EXPECT_EQ(band.GetRow(0), nullptr);
    // Stepping again after the end must not start over; only SelectRow brings the cursor back.
    EXPECT_EQ(band.NextRow(), kBitmapEnd);
    EXPECT_EQ(band.SelectRow(3), kBitmapEnd);
    EXPECT_EQ(band.SelectRow(1), 0);

    ASSERT_EQ(band.Fill(0x11), 0);
    // Byte 7 of the second plane is padding, which shows that Fill covers whole rows and not just
    // the visible pixels.
    EXPECT_EQ(band.GetRow(1)[7], 0x11);
    band.Free();
    EXPECT_EQ(band.pDesc, nullptr);
}

TEST_F(BitmapTest, RefusedRequestsMakeNothing)
{
    BITMAP_OBJ band;
    int32_t status = 0;
    // The sixth argument is the option, and any value but 0 is refused. The next call fails on its
    // zero width.
    band.Create(&dc_, 10, 10, 1, 8, 1, &status, 0, 1);
    EXPECT_EQ(status, -5);
    band.Create(&dc_, 0, 10, 1, 8, 0, &status, 0, 1);
    EXPECT_EQ(status, -5);
    EXPECT_EQ(band.SelectRow(0), -4);
    EXPECT_EQ(band.GetRow(0), nullptr);
    // A zero-filled context has no bitmap collection, which gives -4 and not -5.
    DeviceContext noCollection{};
    band.Create(&noCollection, 10, 10, 1, 8, 0, &status, 0, 1);
    EXPECT_EQ(status, -4);
}

// Rows whose byte count does not fit the descriptor's 16-bit field are refused; the widest
// row that fits is made whole, and its last byte can be written.
TEST_F(BitmapTest, RowsWiderThanTheRowByteFieldAreRefused)
{
    struct Case {
        WORD width;
        WORD bitsPerPixel;
        int32_t status;
        DWORD rowBytes;
    };
    // 21846 pixels of 24 bits need 65538 bytes, already too many. 65535 pixels of 8 bits would
    // fit, but padding makes them 65536. 21844 pixels of 24 bits take exactly 65532, the largest
    // multiple of 4 that fits.
    for (const Case c : {Case{21846, 24, -5, 0}, Case{0xFFFF, 24, -5, 0}, Case{0xFFFF, 9, -5, 0},
                         Case{0xFFFF, 8, -5, 0},
                         Case{21844, 24, 0, 65532}, Case{65532, 8, 0, 65532}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.bitsPerPixel);
        BITMAP_OBJ band;
        int32_t status = 1;
        band.Create(&dc_, c.width, 2, 1, c.bitsPerPixel, 0, &status, 0, 1);
        EXPECT_EQ(status, c.status);
        if (status < 0) {
            EXPECT_EQ(band.pDesc, nullptr);
            continue;
        }
        ASSERT_NE(band.pDesc, nullptr);
        EXPECT_EQ(band.pDesc->bmWidthBytes, c.rowBytes);
        EXPECT_EQ(band.pDesc->dwPlaneSize, c.rowBytes * 2);
        band.SelectRow(1);
        // This is the last byte of the last row, so the write touches the very end of the
        // allocation.
        band.GetRow(0)[c.rowBytes - 1] = 0x5A;
        band.Free();
    }
}

} // namespace
