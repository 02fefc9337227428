// The printer picture: a 106 x 71, 4-bit bottom-up DIB in each model's bitmap resource.
#include <gtest/gtest.h>

#include <set>

#include "capdb/data/capdata_test_support.h"

namespace qx::capdata::test {
namespace {

// Checks the bitmap resource of the printer models byte by byte. The first test walks kModels and
// compares total size, header fields and palette; the second reads the pixel rows of the QX7
// alone. Both take their bytes from Picture, which gives an empty span when the resource is not
// found, so the size ASSERT stops the test before any byte is indexed.
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kPaletteBytes = 16 * 4;
constexpr size_t kPictureRowBytes = 56; // 106 pixels of 4 bits, padded to 4 bytes
constexpr size_t kHeight = 71;

// The picture's id is the model's base plus 9: a base of 10300 looks up 10309.
std::span<const uint8_t> Picture(const Model& model)
{
    const QxResourceEntry* entry = FindResource(kBitmapType, static_cast<WORD>(model.baseId + 9));
    return entry ? std::span(entry->data, entry->size) : std::span<const uint8_t>{};
}

TEST(PrinterPicture, IsA106By71FourBitDibWithSixteenColours)
{
    for (const Model& model : kModels) {
        SCOPED_TRACE(model.name);
        const auto dib = Picture(model);
        // 40 + 64 + 56 * 71 = 4080 bytes, with nothing after the last row.
        ASSERT_EQ(dib.size(), kInfoHeaderBytes + kPaletteBytes + kPictureRowBytes * kHeight);
        EXPECT_EQ(ReadLE(dib, 0, 4), 40u);
        EXPECT_EQ(ReadLE(dib, 4, 4), 106u);
        EXPECT_EQ(ReadLE(dib, 8, 4), 71u); // positive: bottom-up
        EXPECT_EQ(ReadLE(dib, 12, 2), 1u);
        EXPECT_EQ(ReadLE(dib, 14, 2), 4u);
        EXPECT_EQ(ReadLE(dib, 16, 4), 0u);
        EXPECT_EQ(ReadLE(dib, 20, 4), kPictureRowBytes * kHeight);
        EXPECT_EQ(ReadLE(dib, 32, 4), 16u);
        for (size_t entry = 0; entry < 16; ++entry) {
            // The fourth byte of an RGBQUAD is reserved and must be zero.
            EXPECT_EQ(dib[kInfoHeaderBytes + 4 * entry + 3], 0) << "palette entry " << entry;
        }
    }
}

TEST(PrinterPicture, RowPaddingIsZeroAndThePictureIsNotBlank)
{
    const auto dib = Picture(kQx7);
    ASSERT_EQ(dib.size(), kInfoHeaderBytes + kPaletteBytes + kPictureRowBytes * kHeight);
    const auto rows = dib.subspan(kInfoHeaderBytes + kPaletteBytes);
    std::set<int> colours;
    for (size_t y = 0; y < kHeight; ++y) {
        const auto row = rows.subspan(y * kPictureRowBytes, kPictureRowBytes);
        for (size_t x = 0; x < 106; ++x) {
            // The left pixel of each pair sits in the high half of the byte: x = 4 reads the high
            // half of byte 2, x = 5 its low half.
            colours.insert((x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
        }
        EXPECT_EQ(row[53], 0) << y;
        EXPECT_EQ(row[54], 0) << y;
        EXPECT_EQ(row[55], 0) << y;
    }
    EXPECT_GE(colours.size(), 6u);
}

} // namespace
} // namespace qx::capdata::test
