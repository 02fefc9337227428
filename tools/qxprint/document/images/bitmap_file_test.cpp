// Image files read straight into the job's source bitmap hold the same pixels, byte for byte
// with the padding, as the image read and then converted.
#include "tools/qxprint/document/images/bitmap_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/private_folder.h"
#include "tools/qxprint/document/images/rgb_image.h"
#include "tools/qxprint/job/page_drawing.h"

namespace qx::print {
namespace {

class BitmapFileTest : public ::testing::Test {
protected:
    // Every pixel a different colour, so a swapped channel or a shifted row shows.
    static RgbImage Pattern(uint32_t width, uint32_t height)
    {
        RgbImage image{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
        for (size_t i = 0; i < image.rgb.size(); ++i)
            image.rgb[i] = static_cast<uint8_t>(i * 37 + i / 3);
        return image;
    }

    static void ExpectSameBitmap(const qx::host::Image& read, const qx::host::Image& converted)
    {
        EXPECT_EQ(read.width, converted.width);
        EXPECT_EQ(read.height, converted.height);
        EXPECT_EQ(read.format, converted.format);
        EXPECT_EQ(read.stride, converted.stride);
        EXPECT_EQ(read.topDown, converted.topDown);
        EXPECT_TRUE(read.bits == converted.bits);
    }

    const qx::test::PrivateFolder dir_{"qxprint-bitmap-"};
};

TEST_F(BitmapFileTest, PpmAndPngOfEveryRowPaddingMatchTheConvertedImage)
{
    // Widths of 1 to 4 leave 1, 2, 3 and 0 bytes of padding; 700 rows take more than one band.
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 3}, {2, 2}, {3, 5}, {4, 1}, {333, 700}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const RgbImage image = Pattern(width, height);
        WritePpm(dir_ / "image.ppm", image);
        WritePng(dir_ / "image.png", width, height, 3, image.rgb);
        for (const char* name : {"image.ppm", "image.png"}) {
            SCOPED_TRACE(name);
            ExpectSameBitmap(ReadBitmapFile(dir_ / name), SourceBitmap(image));
        }
    }
}

TEST_F(BitmapFileTest, APpmReadInStripesOnSeveralThreadsMatchesTheConvertedImage)
{
    // 8.8 MB of pixels: two stripes, each of several bands, the last band of each cut short.
    const RgbImage image = Pattern(1401, 2101);
    WritePpm(dir_ / "large.ppm", image);
    const qx::host::Image converted = SourceBitmap(image);
    for (const unsigned workers : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        ExpectSameBitmap(ReadBitmapFile(dir_ / "large.ppm", workers), converted);
    }
}

TEST_F(BitmapFileTest, GreyPngAndShallowPpmAreWidenedAsTheImageReaderWidensThem)
{
    const std::vector<uint8_t> grey = {0, 40, 80, 120, 160, 200, 240, 255, 7};
    WritePng(dir_ / "grey.png", 3, 3, 1, grey);
    std::ofstream(dir_ / "shallow.ppm", std::ios::binary)
        << "P6 # a comment\n3 1\n15\n" << std::string("\x0f\x00\x07\x01\x02\x03\x0f\x0f\x0f", 9);
    for (const char* name : {"grey.png", "shallow.ppm"}) {
        SCOPED_TRACE(name);
        ExpectSameBitmap(ReadBitmapFile(dir_ / name), SourceBitmap(ReadImage(dir_ / name)));
    }
}

} // namespace
} // namespace qx::print
