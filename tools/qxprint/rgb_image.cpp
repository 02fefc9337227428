#include "tools/qxprint/rgb_image.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace qx::print {
namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

File OpenFile(const std::filesystem::path& path, const char* mode)
{
    File file(std::fopen(path.c_str(), mode), &std::fclose);
    if (file == nullptr)
        throw ImageError("cannot open " + path.string());
    return file;
}

// The next header number of a PPM, skipping white space and comments.
uint64_t HeaderNumber(std::istream& in)
{
    int c = in.get();
    while (c == '#' || std::isspace(c)) {
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = in.get();
        c = in.get();
    }
    if (c < '0' || c > '9')
        throw ImageError("bad PPM header");
    uint64_t value = 0;
    while (c >= '0' && c <= '9') {
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > 1'000'000'000)
            throw ImageError("PPM header number too large");
        c = in.get();
    }
    if (!std::isspace(c))
        throw ImageError("bad PPM header");
    return value;
}

[[noreturn]] void PngFailed(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

// Why an image of this size is refused, or null.
const char* ImageSizeProblem(uint64_t width, uint64_t height)
{
    if (width == 0 || height == 0)
        return "the image is empty";
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
        return "the image is too large";
    return nullptr;
}

// Deflate expands at most about 1032 times, and a pixel takes at least one bit.
constexpr uint64_t kMostPixelsPerPngByte = 1032 * 8;

// libpng's read structures, freed on every path out.
class PngReader {
public:
    explicit PngReader(std::string& error)
        : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, PngFailed, nullptr)),
          info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr)
    {
    }
    ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_;
    png_infop info_;
};

// The libpng calls, inside its error rules: a failure longjmps back here over C frames only,
// and everything changed after setjmp lives outside this function. The pixel buffer grows as
// rows arrive, so a header that lies about the size costs no more than the data it has;
// interlaced images need the whole buffer at once and are first held against the file size.
bool ReadPngInto(const PngReader& reader, FILE* file, uint64_t fileSize, RgbImage& image)
{
    png_structp png = reader.png();
    png_infop info = reader.info();
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    if (const char* problem = ImageSizeProblem(image.width, image.height))
        png_error(png, problem);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = size_t{image.width} * 3;
    if (png_get_rowbytes(png, info) != rowBytes)
        png_error(png, "unexpected row layout");
    if (passes > 1) {
        if (uint64_t{image.width} * image.height > fileSize * kMostPixelsPerPngByte)
            png_error(png, "the header claims more pixels than the file holds");
        image.rgb.resize(rowBytes * image.height);
    }
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < image.height; ++y) {
            if (passes == 1)
                image.rgb.resize(rowBytes * (y + 1));
            png_read_row(png, image.rgb.data() + rowBytes * y, nullptr);
        }
    png_read_end(png, nullptr);
    return true;
}

} // namespace

void CheckImageSize(uint64_t width, uint64_t height)
{
    if (const char* problem = ImageSizeProblem(width, height))
        throw ImageError(std::string(problem) + " (" + std::to_string(width) + "x" + std::to_string(height) + ")");
}

RgbImage ReadPpm(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ImageError("cannot open " + path.string());
    char magic[2] = {};
    if (!in.read(magic, 2) || magic[0] != 'P' || magic[1] != '6')
        throw ImageError(path.string() + " is neither a PNG nor a binary PPM");
    const uint64_t width = HeaderNumber(in);
    const uint64_t height = HeaderNumber(in);
    const uint64_t maxValue = HeaderNumber(in);
    CheckImageSize(width, height);
    if (maxValue == 0 || maxValue > 255)
        throw ImageError("PPM maximum value must be 1 to 255");
    // The header is held against the bytes that follow it before anything is allocated.
    const std::streamoff dataStart = in.tellg();
    in.seekg(0, std::ios::end);
    const std::streamoff dataEnd = in.tellg();
    in.seekg(dataStart);
    if (dataStart < 0 || dataEnd - dataStart < static_cast<std::streamoff>(width * height * 3))
        throw ImageError("PPM pixel data is cut short");
    RgbImage image{static_cast<uint32_t>(width), static_cast<uint32_t>(height), {}};
    image.rgb.resize(width * height * 3);
    if (!in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size())))
        throw ImageError("PPM pixel data is cut short");
    if (maxValue != 255)
        for (uint8_t& v : image.rgb)
            v = static_cast<uint8_t>(std::min<uint64_t>(v, maxValue) * 255 / maxValue);
    return image;
}

RgbImage ReadPng(const std::filesystem::path& path)
{
    File file = OpenFile(path, "rb");
    std::error_code sizeError;
    const uint64_t fileSize = std::filesystem::file_size(path, sizeError);
    std::string error;
    const PngReader reader(error);
    if (reader.info() == nullptr)
        throw ImageError("out of memory reading PNG");
    RgbImage image;
    if (!ReadPngInto(reader, file.get(), sizeError ? 0 : fileSize, image))
        throw ImageError("bad PNG " + path.string() + ": " + error);
    return image;
}

RgbImage ReadImage(const std::filesystem::path& path)
{
    std::array<unsigned char, 8> signature{};
    {
        File file = OpenFile(path, "rb");
        if (std::fread(signature.data(), 1, signature.size(), file.get()) != signature.size())
            throw ImageError(path.string() + " is too short to be an image");
    }
    return png_sig_cmp(signature.data(), 0, signature.size()) == 0 ? ReadPng(path) : ReadPpm(path);
}

void WritePpm(const std::filesystem::path& path, const RgbImage& image)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    if (!out.flush())
        throw ImageError("cannot write " + path.string());
}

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
    std::vector<png_bytep> rows(height);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        throw ImageError("cannot write " + path.string() + ": " + error);
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(pixels.data() + size_t{y} * width * channels);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

} // namespace qx::print
