#pragma once
// What reading a PNG or a netpbm image (PPM or PGM, binary or plain) shares whatever layout
// the pixels are kept in: the files' checks before anything is allocated, the netpbm header,
// and libpng's decoding with the rows going where the caller keeps them.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace qx::print::reading {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// Why an image of this size is refused, or null.
const char* ImageSizeProblem(uint64_t width, uint64_t height);

// Throws ImageError when the file cannot be opened.
File OpenFile(const std::filesystem::path& path, const char* mode);

// True for a PNG by its signature; otherwise the file is read as a netpbm image. Throws
// ImageError for a file that cannot be read or is too short to be either.
bool IsPng(const std::filesystem::path& path);

// A PPM (three samples a pixel) or PGM (one) header, binary (P6, P5) or plain (P3, P2).
struct PpmHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t maxValue = 255;
    uint32_t channels = 3;
    bool plain = false;
    // Where the pixels start; the file holds at least the bytes they take from there.
    uint64_t dataOffset = 0;

    size_t RgbRowBytes() const { return size_t{width} * 3; }
    // "PPM" or "PGM", as the file is named to a person.
    const char* Format() const { return channels == 3 ? "PPM" : "PGM"; }
};

// Reads a netpbm header and holds it against the limits and the bytes that follow it; the
// file is left at the first pixel. Throws ImageError.
PpmHeader ReadPpmHeader(FILE* file, const std::filesystem::path& path);

// Rows [top, top + rows) as RGB triples, scaled to 0..255, into `rgb` (rows * width * 3
// bytes). Binary pixels are read at their offset, so stripes may be read on threads of their
// own; plain pixels only in order, from where the last call left the file. Throws ImageError.
void ReadPpmRows(FILE* file, const PpmHeader& header, uint32_t top, uint32_t rows, uint8_t* rgb);

// Where decoded PNG rows go, as 8-bit RGB (or BGR) triples.
class PngRows {
public:
    // The image's size, within the limits, before any row. An interlaced image passes over
    // every row more than once, so all of them must be in place from the start.
    virtual void Start(uint32_t width, uint32_t height, bool interlaced) = 0;
    // Row y's bytes, for a row in order (every row again on each pass of an interlaced image).
    virtual uint8_t* Row(uint32_t y) = 0;

protected:
    ~PngRows() = default;
};

enum class ByteOrder { Rgb, Bgr };

struct ImageSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// A PNG's or netpbm image's header read and checked as the readers check it, without its
// pixels. Throws ImageError.
ImageSize ReadImageSize(const std::filesystem::path& path);

// Decodes a PNG of any colour type and depth to 8-bit triples, transparency over white. Throws
// ImageError for a file that is not a whole PNG within the limits, or whose header claims
// more pixels than its size could hold.
void ReadPng(const std::filesystem::path& path, PngRows& rows, ByteOrder order);

} // namespace qx::print::reading
