/*
 * Checks the band rotation and the attaching of a bitmap object on small bitmaps whose result can
 * be worked out by hand. OwnBitmap holds the rows, describes them and attaches the object; the
 * rotation tests fill pixels through Row, rotate and read them back through Row.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ddi/band_bitmap.h"

namespace ddi {
namespace {

// A bitmap over rows the test owns.
struct OwnBitmap {
    OwnBitmap(WORD width, WORD height, BYTE planes, BYTE bits)
    {
        desc.bmWidth = width;
        desc.bmHeight = height;
        desc.bmPlanes = planes;
        desc.bmBitsPixel = bits;
        // Rows are padded to four bytes: ten one-bit pixels take 4, not 2.
        desc.bmWidthBytes = static_cast<WORD>(((width * bits + 31) / 32) * 4);
        desc.dwPlaneSize = DWORD{desc.bmWidthBytes} * height;
        bytes.assign(size_t{planes} * desc.dwPlaneSize, 0);
        // Points into bytes, so the vector must not be resized afterwards.
        desc.bmBits = bytes.data();
        int32_t status = -1;
        AttachBitmap(bitmap, &desc, &status);
        EXPECT_EQ(status, 0);
    }
    BYTE* Row(size_t row, size_t plane) { return bytes.data() + (row * desc.bmPlanes + plane) * desc.bmWidthBytes; }

    std::vector<BYTE> bytes;
    BITMAP_DESC desc{};
    BITMAP_OBJ bitmap;
};

TEST(Rotate180, OneBitRowOfWidthTenReversesItsBitsAndWhitensTheSpare)
{
    OwnBitmap band(10, 1, 1, 1);
    band.Row(0, 0)[0] = 0b1100'0000; // pixels 0 and 1 inked
    band.Row(0, 0)[1] = 0b0100'0000; // pixel 9
    Rotate180(band.bitmap, 1);
    EXPECT_EQ(band.Row(0, 0)[0], 0b1000'0000) << "old pixel 9 is the first";
    EXPECT_EQ(band.Row(0, 0)[1], 0b1111'1111) << "old pixels 1 and 0 end the row, then 6 white spare bits";
}

TEST(Rotate180, EightBitPlanesTurnSeparatelyAndKeepTheirOrder)
{
    // Three pixels lie in a four-byte row, so a turn over the whole row would bring the padding
    // byte to the front.
    OwnBitmap band(3, 3, 3, 8);
    for (size_t row = 0; row < 3; ++row)
        for (size_t plane = 0; plane < 3; ++plane)
            for (size_t x = 0; x < 3; ++x)
                band.Row(row, plane)[x] = static_cast<BYTE>(100 * plane + 10 * row + x);
    Rotate180(band.bitmap, 3);
    for (size_t row = 0; row < 3; ++row)
        for (size_t plane = 0; plane < 3; ++plane)
            for (size_t x = 0; x < 3; ++x)
                EXPECT_EQ(band.Row(row, plane)[x], 100 * plane + 10 * (2 - row) + (2 - x)) << row << plane << x;
}

TEST(Rotate180, OnlyTheFirstRowsTurn)
{
    OwnBitmap band(8, 4, 1, 8);
    // Only the first byte of each row is marked; a turned row carries its mark in byte 7, an
    // untouched one still in byte 0.
    for (size_t row = 0; row < 4; ++row)
        band.Row(row, 0)[0] = static_cast<BYTE>(row);
    Rotate180(band.bitmap, 2);
    EXPECT_EQ(band.Row(0, 0)[7], 1);
    EXPECT_EQ(band.Row(1, 0)[7], 0);
    EXPECT_EQ(band.Row(2, 0)[0], 2);
}

TEST(AttachBitmap, WithoutHeaderClearsTheCursor)
{
    BITMAP_OBJ bitmap;
    // Starts at 0 so that -4 must come from the call.
    int32_t status = 0;
    AttachBitmap(bitmap, nullptr, &status);
    EXPECT_EQ(status, -4);
    EXPECT_EQ(bitmap.pRow, nullptr);
    EXPECT_EQ(bitmap.dwOwnsBits, 0u);
}

} // namespace
} // namespace ddi
