#include "tools/qxprint/document/images/bitmap_file.h"

#include <algorithm>
#include <cstring>

#include "tools/qxprint/document/images/image_reading.h"
#include "tools/qxprint/document/images/rgb_image.h"

namespace qx::print {
namespace {

using qx::host::Image;

// A PPM's pixels pass through a buffer of this size on their way into the bitmap's rows,
// each band swapped to blue, green, red while it is still in the cache.
constexpr size_t kPpmBandBytes = size_t{256} << 10;
// Below this much pixel data a second thread costs more than it saves.
constexpr size_t kPpmStripeBytes = size_t{4} << 20;

BYTE* RowOf(Image& image, uint32_t y)
{
    return image.bits.data() + size_t{y} * static_cast<size_t>(image.stride);
}

// The bytes past a row's pixels are zero, as in a bitmap made blank.
void ClearPadding(Image& image, BYTE* row)
{
    const size_t used = size_t{static_cast<uint32_t>(image.width)} * 3;
    std::memset(row + used, 0, static_cast<size_t>(image.stride) - used);
}

// Rows [first, end) of the pixel data, read band by band through a buffer of their own.
void ReadPpmRows(Image& image, FILE* file, const reading::PpmHeader& header, uint32_t first, uint32_t end)
{
    const size_t rowBytes = header.RgbRowBytes();
    const uint32_t bandRows = static_cast<uint32_t>(std::max<size_t>(1, kPpmBandBytes / rowBytes));
    qx::host::PixelBytes band(size_t{std::min(bandRows, end - first)} * rowBytes);
    for (uint32_t top = first; top < end; top += bandRows) {
        const uint32_t rows = std::min(bandRows, end - top);
        reading::ReadPpmRows(file, header, top, rows, band.data());
        for (uint32_t r = 0; r < rows; ++r)
            PutRgbRow(image, top + r, band.data() + r * rowBytes);
    }
}

Image ReadPpmPixels(const std::filesystem::path& path, unsigned workers)
{
    const reading::File file = reading::OpenFile(path, "rb");
    const reading::PpmHeader header = reading::ReadPpmHeader(file.get(), path);
    Image image = Image::ForOverwrite(static_cast<LONG>(header.width), static_cast<LONG>(header.height), BMF_24BPP);
    // Each stripe of rows is read, swapped and first touched on its own processor; plain
    // pixels can only be read in order.
    const size_t minimumRows = std::max<size_t>(1, kPpmStripeBytes / header.RgbRowBytes());
    qx::RunInStripes(header.height, header.plain ? 1 : workers, minimumRows, [&](size_t first, size_t end) {
        ReadPpmRows(image, file.get(), header, static_cast<uint32_t>(first), static_cast<uint32_t>(end));
    });
    return image;
}

// The pixels' faults (a file cut short since it was checked, a bad plain sample) name the file.
Image ReadPpmBitmap(const std::filesystem::path& path, unsigned workers)
{
    try {
        return ReadPpmPixels(path, workers);
    } catch (const ImageError& error) {
        const std::string message = error.what();
        throw ImageError(message.starts_with(path.string()) ? message : path.string() + ": " + message);
    }
}

// Rows decoded in place. The bitmap is not cleared first, so of a header that claims more
// rows than the file holds only the rows decoded before the failure are ever touched.
class BitmapRows final : public reading::PngRows {
public:
    explicit BitmapRows(Image& image) : image_(image) {}

    void Start(uint32_t width, uint32_t height, bool) override
    {
        image_ = Image::ForOverwrite(static_cast<LONG>(width), static_cast<LONG>(height), BMF_24BPP);
    }
    uint8_t* Row(uint32_t y) override
    {
        BYTE* row = RowOf(image_, y);
        ClearPadding(image_, row);
        return row;
    }

private:
    Image& image_;
};

} // namespace

void PutRgbRow(Image& bitmap, uint32_t y, const uint8_t* rgb)
{
    BYTE* to = RowOf(bitmap, y);
    ClearPadding(bitmap, to);
    for (LONG x = 0; x < bitmap.width; ++x, rgb += 3, to += 3) {
        to[0] = rgb[2];
        to[1] = rgb[1];
        to[2] = rgb[0];
    }
}

Image ReadBitmapFile(const std::filesystem::path& path, unsigned workers)
{
    if (!reading::IsPng(path))
        return ReadPpmBitmap(path, workers);
    Image image;
    BitmapRows rows(image);
    reading::ReadPng(path, rows, reading::ByteOrder::Bgr);
    return image;
}

} // namespace qx::print
