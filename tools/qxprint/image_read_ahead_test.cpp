// A page takes the same pixels from the image read ahead as it would read itself: for the file
// read ahead, once or again, for any other file, and with the same error for a broken one.
#include "tools/qxprint/image_read_ahead.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tools/qxprint/bitmap_file.h"
#include "tools/qxprint/rgb_image.h"

namespace qx::print {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder named by the process id, holding two images of different sizes, a text
// file and a broken image.
class ImageReadAheadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir_);
        WritePpm(dir_ / "first.ppm", Pattern(301, 7, 3));
        WritePpm(dir_ / "second.ppm", Pattern(5, 9, 11));
        std::ofstream(dir_ / "note.txt") << "a line of text\n";
        // The header promises 40 * 40 * 3 = 4800 bytes of pixels but only 100 follow, so reading
        // the file throws.
        std::ofstream(dir_ / "broken.ppm", std::ios::binary) << "P6\n40 40\n255\n" << std::string(100, 'x');
    }
    void TearDown() override { fs::remove_all(dir_); }

    static RgbImage Pattern(uint32_t width, uint32_t height, unsigned seed)
    {
        RgbImage image{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
        // The cast keeps the low byte: with seed 3, byte 100 is 300 + 33 = 333, stored as 77.
        for (size_t i = 0; i < image.rgb.size(); ++i)
            image.rgb[i] = static_cast<uint8_t>(i * seed + i / 3);
        return image;
    }

    static void ExpectPixelsOf(const fs::path& path, const qx::host::Image& taken)
    {
        const qx::host::Image read = ReadBitmapFile(path);
        EXPECT_EQ(taken.width, read.width);
        EXPECT_EQ(taken.height, read.height);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both pixel buffers.
        EXPECT_TRUE(taken.bits == read.bits);
    }

    const fs::path dir_ = fs::temp_directory_path() / ("qxprint-read-ahead-" + std::to_string(::getpid()));
};

TEST_F(ImageReadAheadTest, PagesTakeThePixelsTheirFilesHold)
{
    // Only a job's first name can be read ahead. Of these jobs just the first begins with an
    // image, so in the others each Take reads for itself.
    const std::vector<std::vector<std::string>> jobs = {
        {"first.ppm", "second.ppm"}, {"note.txt", "first.ppm"}, {"missing.ppm", "first.ppm"}, {}};
    for (const auto& names : jobs) {
        SCOPED_TRACE(names.empty() ? "no files" : names.front());
        std::vector<fs::path> files;
        for (const std::string& name : names)
            files.push_back(dir_ / name);
        ImageReadAhead readAhead(files);
        // Taking second.ppm first shows that another path leaves the pending reading alone;
        // first.ppm then collects it, and its repeat reads the file anew.
        for (const char* name : {"second.ppm", "first.ppm", "first.ppm"}) {
            SCOPED_TRACE(name);
            ExpectPixelsOf(dir_ / name, *readAhead.Take(dir_ / name));
        }
    }
}

TEST_F(ImageReadAheadTest, ABrokenImageReadAheadFailsItsPageAsReadingItWould)
{
    ImageReadAhead readAhead({dir_ / "broken.ppm"});
    // When the file was read ahead, the exception was stored in the future by the reading thread,
    // and get() rethrows it here.
    EXPECT_THROW(readAhead.Take(dir_ / "broken.ppm"), ImageError);
    EXPECT_THROW(readAhead.Take(dir_ / "broken.ppm"), ImageError) << "asked again, it is read again";
    ExpectPixelsOf(dir_ / "second.ppm", *readAhead.Take(dir_ / "second.ppm"));
}

} // namespace
} // namespace qx::print
