#include "tools/qxprint/document/images/image_reading.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "tools/qxprint/document/images/rgb_image.h"

namespace qx::print::reading {
namespace {

std::string BadHeader(const std::string& format)
{
    return "bad " + format + " header: its width, height and maximum value must be whole numbers, separated by "
           "white space";
}

std::string CutShort(const std::string& format)
{
    return "the " + format + " file is cut short: it ends before the last of the pixels its header gives; save or "
           "copy it again whole";
}

// The next header number of a PPM or PGM (`format`), skipping white space and comments.
uint64_t HeaderNumber(FILE* in, const std::string& format)
{
    int c = std::getc(in);
    while (c == '#' || std::isspace(c)) {
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = std::getc(in);
        c = std::getc(in);
    }
    if (c < '0' || c > '9')
        throw ImageError(BadHeader(format));
    uint64_t value = 0;
    while (c >= '0' && c <= '9') {
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > 1'000'000'000)
            throw ImageError(format + " header number too large");
        c = std::getc(in);
    }
    if (!std::isspace(c))
        throw ImageError(BadHeader(format));
    return value;
}

// The next sample of a plain netpbm image, which is no greater than the maximum value.
uint32_t PlainSample(FILE* in, const PpmHeader& header)
{
    const uint32_t maxValue = header.maxValue;
    int c = getc_unlocked(in);
    while (c == '#' || std::isspace(c)) {
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = getc_unlocked(in);
        c = getc_unlocked(in);
    }
    if (c < '0' || c > '9')
        throw ImageError(c == EOF ? CutShort(header.Format()) : "bad sample in plain netpbm pixel data");
    uint32_t value = 0;
    while (c >= '0' && c <= '9') {
        value = value * 10 + static_cast<uint32_t>(c - '0');
        if (value > maxValue)
            throw ImageError("netpbm sample greater than the maximum value");
        c = getc_unlocked(in);
    }
    if (c != EOF && !std::isspace(c) && c != '#')
        throw ImageError("bad sample in plain netpbm pixel data");
    if (c != EOF)
        ungetc(c, in);
    return value;
}

void ReadBytesAt(FILE* file, const PpmHeader& header, uint64_t offset, uint8_t* to, size_t size)
{
    const int fd = ::fileno(file);
    while (size > 0) {
        const ssize_t got = ::pread(fd, to, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw ImageError(CutShort(header.Format()));
        to += got;
        offset += static_cast<uint64_t>(got);
        size -= static_cast<size_t>(got);
    }
}

void ScaleSamples(uint8_t* samples, size_t count, uint32_t maxValue)
{
    if (maxValue == 255)
        return;
    std::for_each(samples, samples + count,
                  [maxValue](uint8_t& v) { v = static_cast<uint8_t>(std::min<uint32_t>(v, maxValue) * 255 / maxValue); });
}

// Grey samples at the front of `rgb` spread to triples, from the back so none is overwritten
// before it is read.
void GreyToRgb(uint8_t* rgb, size_t pixels)
{
    for (size_t i = pixels; i-- > 0;)
        rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = rgb[i];
}

uint64_t FileSize(FILE* file)
{
    struct stat status {};
    return ::fstat(::fileno(file), &status) == 0 && status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
}

// Deflate expands at most about 1032 times, and a pixel takes at least one bit.
constexpr uint64_t kMostPixelsPerPngByte = 1032 * 8;

// libpng's error pointer: what went wrong reading a PNG, in the host's words, and whether
// the pixels were being decoded when it did.
struct PngTrouble {
    std::string words;
    bool inPixels = false;
};

// Sets the words before the jump back to the caller's setjmp, so no C++ object of a frame in
// between needs destroying.
[[noreturn]] void RefusePng(png_structp png, const char* words, const char* detail = nullptr)
{
    std::string& kept = static_cast<PngTrouble*>(png_get_error_ptr(png))->words;
    kept = words;
    if (detail != nullptr)
        kept = kept + ": " + detail;
    png_longjmp(png, 1);
}

// What libpng found wrong, in words a person can act on: its own words name parts of the
// format that mean nothing to them.
[[noreturn]] void RefuseDamagedPng(png_structp png, const char* what)
{
    std::string& kept = static_cast<PngTrouble*>(png_get_error_ptr(png))->words;
    kept = "the PNG data is damaged: ";
    kept += what;
    kept += "; save the image again or convert it, then print the new file";
    png_longjmp(png, 1);
}

// libpng's own failures are damage in the file, or memory running out.
[[noreturn]] void PngFailed(png_structp png, png_const_charp message)
{
    const std::string_view said = message != nullptr ? message : "";
    if (said.find("memory") != std::string_view::npos)
        RefusePng(png, "there is not enough memory to read the PNG; close other programs or print a smaller image");
    if (said.find("CRC error") != std::string_view::npos)
        RefuseDamagedPng(png, "a checksum does not match its data");
    if (static_cast<PngTrouble*>(png_get_error_ptr(png))->inPixels)
        RefuseDamagedPng(png, "its compressed pixels cannot be unpacked");
    RefuseDamagedPng(png, "its parts are missing, out of order or malformed");
}

// libpng's warnings are not the person's concern: a file it can read prints, and one it
// cannot is refused in the host's words.
void PngWarned(png_structp, png_const_charp) {}

// Where libpng reads from: the file, how much of it has been read, and its size.
struct PngSource {
    FILE* file = nullptr;
    uint64_t read = 0;
    uint64_t size = 0;
};

// The file's bytes for libpng, telling a file that ends early from one that cannot be read.
// libpng allocates a chunk's declared length before it reads the chunk, so each length is
// held against the bytes left in the file as its header arrives: a file costs no more memory
// than it holds.
void ReadPngBytes(png_structp png, png_bytep to, size_t size)
{
    PngSource& source = *static_cast<PngSource*>(png_get_io_ptr(png));
    if (std::fread(to, 1, size, source.file) != size) {
        if (std::ferror(source.file))
            RefusePng(png, "the file cannot be read", std::strerror(errno));
        RefusePng(png, "the PNG is cut short");
    }
    source.read += size;
    const uint64_t afterChecksum = source.read + 4;
    const uint64_t left = source.size > afterChecksum ? source.size - afterChecksum : 0;
    if ((png_get_io_state(png) & PNG_IO_MASK_LOC) == PNG_IO_CHUNK_HDR && size >= 4 && png_get_uint_32(to) > left)
        RefusePng(png, "the PNG is cut short");
}

// libpng's read structures, freed on every path out.
class PngReader {
public:
    explicit PngReader(PngTrouble& trouble)
        : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &trouble, PngFailed, PngWarned)),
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

// libpng refuses an empty image or one past its limits in its own words: the size in the
// header is held against the host's limits before libpng reads it. The header of a PNG
// starts its file: the signature, then the IHDR chunk's length, type, width and height.
void CheckHeaderSize(png_structp png, FILE* file)
{
    std::array<png_byte, 24> start{};
    if (::pread(::fileno(file), start.data(), start.size(), 0) != static_cast<ssize_t>(start.size()) ||
        std::memcmp(start.data() + 12, "IHDR", 4) != 0)
        return;
    if (const char* problem = ImageSizeProblem(png_get_uint_32(start.data() + 16), png_get_uint_32(start.data() + 20)))
        RefusePng(png, problem);
}

// Chunks the host never reads are skipped as they are read, never held: a chunk's length is
// held only against the file's size, which a sparse file makes as large as it likes at no
// cost on disk, and libpng would allocate such a chunk's whole declared length.
void SkipChunksNeverRead(png_structp png)
{
    static constexpr png_byte kNeverRead[] = "tEXt\0zTXt\0iTXt\0pCAL\0sCAL\0sPLT";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kNeverRead, sizeof kNeverRead / 5);
}

// The header read and held against the limits and the file's size; a failure longjmps to
// the caller's setjmp.
ImageSize CheckedPngHeader(png_structp png, png_infop info, PngSource& source)
{
    CheckHeaderSize(png, source.file);
    SkipChunksNeverRead(png);
    png_set_read_fn(png, &source, ReadPngBytes);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    const ImageSize size{png_get_image_width(png, info), png_get_image_height(png, info)};
    if (const char* problem = ImageSizeProblem(size.width, size.height))
        RefusePng(png, problem);
    if (uint64_t{size.width} * size.height > source.size * kMostPixelsPerPngByte)
        RefusePng(png, "the header claims more pixels than the file holds");
    return size;
}

// The libpng calls, inside its error rules: a failure longjmps back here over C frames only,
// and everything changed after setjmp lives outside this function. The header is held
// against the file's size before the rows are asked for, so a header that lies about the
// size costs no more than the data the file could hold.
bool ReadPngInto(const PngReader& reader, PngSource& source, PngRows& rows, ByteOrder order)
{
    png_structp png = reader.png();
    png_infop info = reader.info();
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    const ImageSize size = CheckedPngHeader(png, info, source);
    const uint32_t width = size.width;
    const uint32_t height = size.height;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Transparent pixels show the paper: composited over white, not their colour with the
    // alpha dropped (a transparent black background would print as a black sheet).
    png_color_16 white{0, 255, 255, 255, 255};
    png_set_background_fixed(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, PNG_FP_1);
    if (order == ByteOrder::Bgr)
        png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * 3)
        RefusePng(png, "unexpected row layout");
    rows.Start(width, height, passes > 1);
    PngTrouble& trouble = *static_cast<PngTrouble*>(png_get_error_ptr(png));
    trouble.inPixels = true;
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y)
            png_read_row(png, rows.Row(y), nullptr);
    trouble.inPixels = false;
    png_read_end(png, nullptr);
    return true;
}

bool ReadPngHeader(const PngReader& reader, PngSource& source, ImageSize& size)
{
    if (setjmp(png_jmpbuf(reader.png())) != 0)
        return false;
    size = CheckedPngHeader(reader.png(), reader.info(), source);
    return true;
}

// The numbers of a netpbm header after its magic, held against the limits and the file's size.
void ReadPpmHeaderNumbers(FILE* file, PpmHeader& header, int magic)
{
    header.channels = magic == '3' || magic == '6' ? 3 : 1;
    header.plain = magic == '2' || magic == '3';
    const std::string format = header.Format();
    const uint64_t width = HeaderNumber(file, format);
    const uint64_t height = HeaderNumber(file, format);
    const uint64_t maxValue = HeaderNumber(file, format);
    CheckImageSize(width, height);
    if (maxValue > 255 && maxValue <= 65535)
        throw ImageError("16-bit PPM and PGM images are not read; convert it to PNG (16-bit PNG is read) or to 8 bits");
    if (maxValue == 0 || maxValue > 255)
        throw ImageError("netpbm maximum value must be 1 to 255");
    const long dataStart = std::ftell(file);
    // A plain sample takes a digit and a separator, but for the last.
    const uint64_t samples = width * height * header.channels;
    const uint64_t needed = header.plain ? 2 * samples - 1 : samples;
    if (dataStart < 0 || FileSize(file) < static_cast<uint64_t>(dataStart) + needed)
        throw ImageError(CutShort(format));
    header.width = static_cast<uint32_t>(width);
    header.height = static_cast<uint32_t>(height);
    header.maxValue = static_cast<uint32_t>(maxValue);
    header.dataOffset = static_cast<uint64_t>(dataStart);
}

} // namespace

const char* ImageSizeProblem(uint64_t width, uint64_t height)
{
    if (width == 0 || height == 0)
        return "the image is empty";
    static_assert(kMaxImageSide == 20000 && kMaxImagePixels == 100'000'000, "the message names the limits");
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
        return "the image is too large: at most 20000 pixels a side and 100 million pixels in all";
    return nullptr;
}

File OpenFile(const std::filesystem::path& path, const char* mode)
{
    File file(std::fopen(path.c_str(), mode), &std::fclose);
    if (file == nullptr)
        throw ImageError("cannot read " + path.string() + ": " + std::strerror(errno));
    return file;
}

bool IsPng(const std::filesystem::path& path)
{
    std::array<unsigned char, 8> signature{};
    File file = OpenFile(path, "rb");
    if (std::fread(signature.data(), 1, signature.size(), file.get()) != signature.size())
        throw ImageError(path.string() + " is too short to be an image");
    return png_sig_cmp(signature.data(), 0, signature.size()) == 0;
}

PpmHeader ReadPpmHeader(FILE* file, const std::filesystem::path& path)
{
    PpmHeader header;
    const int magic = std::getc(file) == 'P' ? std::getc(file) : EOF;
    if (magic != '2' && magic != '3' && magic != '5' && magic != '6')
        throw ImageError(path.string() + " is neither a PNG nor a PPM or PGM image");
    try {
        ReadPpmHeaderNumbers(file, header, magic);
    } catch (const ImageError& error) {
        throw ImageError(path.string() + ": " + error.what());
    }
    return header;
}

void ReadPpmRows(FILE* file, const PpmHeader& header, uint32_t top, uint32_t rows, uint8_t* rgb)
{
    const size_t pixels = size_t{header.width} * rows;
    const size_t samples = pixels * header.channels;
    if (header.plain) {
        for (size_t i = 0; i < samples; ++i)
            rgb[i] = static_cast<uint8_t>(PlainSample(file, header));
    } else {
        const uint64_t rowSamples = uint64_t{header.width} * header.channels;
        ReadBytesAt(file, header, header.dataOffset + top * rowSamples, rgb, samples);
    }
    ScaleSamples(rgb, samples, header.maxValue);
    if (header.channels == 1)
        GreyToRgb(rgb, pixels);
}

ImageSize ReadImageSize(const std::filesystem::path& path)
{
    File file = OpenFile(path, "rb");
    if (!IsPng(path)) {
        const PpmHeader header = ReadPpmHeader(file.get(), path);
        return {header.width, header.height};
    }
    PngTrouble trouble;
    const PngReader reader(trouble);
    ImageSize size;
    if (reader.info() == nullptr)
        throw ImageError(path.string() + ": out of memory reading the PNG");
    PngSource source{file.get(), 0, FileSize(file.get())};
    if (!ReadPngHeader(reader, source, size))
        throw ImageError(path.string() + ": " + trouble.words);
    return size;
}

void ReadPng(const std::filesystem::path& path, PngRows& rows, ByteOrder order)
{
    File file = OpenFile(path, "rb");
    PngTrouble trouble;
    const PngReader reader(trouble);
    if (reader.info() == nullptr)
        throw ImageError(path.string() + ": out of memory reading the PNG");
    PngSource source{file.get(), 0, FileSize(file.get())};
    if (!ReadPngInto(reader, source, rows, order))
        throw ImageError(path.string() + ": " + trouble.words);
}

} // namespace qx::print::reading
