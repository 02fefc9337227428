/*
 * Reads PNG and PPM files into packed RGB bytes, three to a pixel with no padding between rows,
 * and writes such pixels back. ReadImage picks the reader by asking whether the file is a PNG. For
 * a PNG, the row reader is handed a PackedRows, which sets the image's size and lends out the
 * memory for each row; for a PPM, the header gives the size and the samples are read in one go.
 * Failures to write leave as ImageError.
 */
#include "tools/qxprint/rgb_image.h"

#include "tools/qxprint/image_reading.h"

#include <fstream>
#include <string>

namespace qx::print {
namespace {

using reading::File;
using reading::OpenFile;
using reading::PngFailed;

// Rows packed top down. The pixels grow as rows arrive, so a header that lies about the size
// costs no more than the data the file has; interlaced images need them all at once.
class PackedRows final : public reading::PngRows {
public:
    explicit PackedRows(RgbImage& image) : image_(image) {}

    void Start(uint32_t width, uint32_t height, bool interlaced) override
    {
        // The size must be stored before any row is asked for, since RowBytes works from the
        // stored width.
        image_.width = width;
        image_.height = height;
        if (interlaced)
            image_.rgb.resize(RowBytes() * height);
    }
    uint8_t* Row(uint32_t y) override
    {
        // For a width of 100, row 2 needs 300 * 3 = 900 bytes and starts at byte 600. Growing may
        // move the pixels, so a pointer from an earlier call must not be used after this one.
        if (image_.rgb.size() < RowBytes() * (y + 1))
            image_.rgb.resize(RowBytes() * (y + 1));
        return image_.rgb.data() + RowBytes() * y;
    }

private:
    size_t RowBytes() const { return size_t{image_.width} * 3; }
    RgbImage& image_;
};

} // namespace

void CheckImageSize(uint64_t width, uint64_t height)
{
    if (const char* problem = reading::ImageSizeProblem(width, height))
        throw ImageError(std::string(problem) + " (" + std::to_string(width) + "x" + std::to_string(height) + ")");
}

RgbImage ReadPpm(const std::filesystem::path& path)
{
    File file = OpenFile(path, "rb");
    const reading::PpmHeader header = reading::ReadPpmHeader(file.get(), path);
    RgbImage image{header.width, header.height, {}};
    image.rgb.resize(header.RowBytes() * header.height);
    reading::ReadPpmBytes(file.get(), header.dataOffset, image.rgb.data(), image.rgb.size());
    // Works in place, so it has to follow the read that fills the buffer.
    reading::ScaleSamples(image.rgb.data(), image.rgb.size(), header.maxValue);
    return image;
}

RgbImage ReadPng(const std::filesystem::path& path)
{
    RgbImage image;
    PackedRows rows(image);
    reading::ReadPng(path, rows, reading::ByteOrder::Rgb);
    return image;
}

RgbImage ReadImage(const std::filesystem::path& path)
{
    return reading::IsPng(path) ? ReadPng(path) : ReadPpm(path);
}

void WritePpm(const std::filesystem::path& path, const RgbImage& image)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    // An earlier failure, to open the file or to write, stays in the stream's state, so this one
    // test after the flush covers them all.
    if (!out.flush())
        throw ImageError("cannot write " + path.string());
}

// The pixels must hold width * height * channels bytes, rows top down without padding, with
// channels 1 for grey or 3 for RGB.
void WritePng(const std::filesystem::path& path, uint32_t width, uint32_t height, int channels,
              const std::vector<uint8_t>& pixels)
{
    File file = OpenFile(path, "wb");
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, PngFailed, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw ImageError("out of memory writing PNG");
    }
    // Made before setjmp, so that no object with a destructor comes into being between it and a
    // jump back.
    std::vector<png_bytep> rows(height);
    // libpng reports an error in the calls below by jumping back here, where the test is then
    // nonzero. Neither png nor info changes after this point, so both still hold their values for
    // the clean-up.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        throw ImageError("cannot write " + path.string() + ": " + error);
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The offset is reckoned in size_t, as the product of 32-bit sizes could wrap. libpng wants
    // non-const row pointers though it only reads them here.
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(pixels.data() + size_t{y} * width * channels);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

} // namespace qx::print
