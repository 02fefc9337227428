/*
 * Turns PNG, PPM and PGM files into one packed top-down RGB buffer and writes pixel buffers back
 * to disk. The reading namespace does the parsing and decoding, and this code supplies the memory.
 * A netpbm image gets its whole buffer once its header has been checked, while a PNG is decoded
 * through PackedRows, which grows the image as rows are asked for. A failure of the PNG writer is
 * rethrown as ImageError, so callers have one type to catch.
 */
#include "tools/qxprint/document/images/rgb_image.h"

#include "platform/window/png_file.h"
#include "tools/qxprint/document/images/image_reading.h"

#include <fstream>
#include <string>

namespace qx::print {
namespace {

using reading::File;
using reading::OpenFile;

// Rows packed top down. The pixels grow as rows arrive, so a header that lies about the size
// costs no more than the data the file has; interlaced images need them all at once.
class PackedRows final : public reading::PngRows {
public:
    explicit PackedRows(RgbImage& image) : image_(image) {}

    void Start(uint32_t width, uint32_t height, bool interlaced) override
    {
        image_.width = width;
        image_.height = height;
        if (interlaced)
            image_.rgb.resize(RowBytes() * height);
    }
    uint8_t* Row(uint32_t y) override
    {
        // Rows first arrive in order, so this adds one row at a time; an interlaced image already
        // has its full size. Growing may move the buffer, so a pointer from an earlier call must
        // not be kept.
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
    image.rgb.resize(header.RgbRowBytes() * header.height);
    reading::ReadPpmRows(file.get(), header, 0, header.height, image.rgb.data());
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
    // A failed open, a failed write and bytes still buffered all show in the stream's state by
    // now, so one check after the flush covers them.
    if (!out.flush())
        throw ImageError("cannot write " + path.string());
}

void WritePng(const std::filesystem::path& path, uint32_t width, uint32_t height, int channels,
              const std::vector<uint8_t>& pixels)
{
    // Rows are packed without padding: pixels must hold height * rowBytes bytes.
    const size_t rowBytes = size_t{width} * static_cast<size_t>(channels);
    try {
        qx::window::WritePngFile(path, width, height, channels, [&](uint32_t y) { return pixels.data() + y * rowBytes; });
    } catch (const qx::window::PngWriteError& error) {
        throw ImageError(error.what());
    }
}

} // namespace qx::print
