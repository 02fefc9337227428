#pragma once
// A decoded page read as ink levels, the way the printer reads it. The first bit rows of a
// raster row hold black, the rest cyan, magenta and yellow with equal bit rows each; a raster
// of fewer than four bit rows is black alone. A plane at the colour width has a bit row per
// bit of its level; a wider (one-bit) black plane has a row per black row of a colour row and
// its dots are read as shares of the colour dot. The two bit rows of a two-bit plane come
// Gray-coded: the first row holds low ^ high.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tests/support/pcl_job_decoder.h"

namespace qx::test {

class InkLevels {
public:
    // `planeRowBytes` as the page was decoded with.
    InkLevels(DecodedPage page, std::span<const size_t> planeRowBytes);

    // Coverage 0..1 of ink 0 K, 1 C, 2 M, 3 Y at a colour dot.
    double Coverage(int ink, uint32_t x, uint32_t y) const;
    // Row y of an ink as shades, 255 for no ink to 0 for full coverage (255 times one less
    // the coverage, rounded), for colour dots [0, width): the same levels as Coverage, a row
    // at a time.
    void ShadeRow(int ink, uint32_t y, uint8_t* shades, uint32_t width) const;
    // Row y of an ink as levels, 0 for no ink up to the full level returned, for colour dots
    // [0, width): a dot's coverage is its level over the full level, a row at a time.
    // With `inkedBlocks`, each block of eight colour dots [8b, 8b + 8) that holds this ink sets
    // inkedBlocks[b] to 1 (blocks without it are left as they were): a caller summing several
    // inks skips the blocks none of them marks.
    unsigned LevelRow(int ink, uint32_t y, unsigned* levels, uint32_t width, uint8_t* inkedBlocks = nullptr) const;
    // How many levels an ink's coverage takes: 2 for one bit a dot, 4 for two, and one more
    // than the dots a counted black dot holds.
    unsigned LevelCount(int ink) const;
    // One past the last colour dot of any ink on the page, 0 for a blank page.
    uint32_t InkedWidth() const;
    // Whether any dot of an ink is inked; a quick look at its bit rows, without levels.
    bool Lays(int ink) const;
    // The page's size in colour dots.
    uint32_t Width() const { return static_cast<uint32_t>(colourBytes_ * 8); }
    uint32_t Height() const { return static_cast<uint32_t>(page_.rowCount); }

private:
    // LevelRow for colour dots [from, to), `from` a multiple of eight: levels[0] and
    // inkedBlocks[0] are those of dot `from` and its block.
    unsigned Levels(int ink, uint32_t y, uint32_t from, uint32_t to, unsigned* levels, uint8_t* inkedBlocks) const;
    // Bit row `row` of plane row index `plane`, empty where the page has none.
    std::span<const uint8_t> RowBytes(size_t plane, size_t row) const;

    DecodedPage page_;
    size_t colourBytes_ = 1;
    size_t colourBits_ = 1;
    size_t blackRows_ = 1;
    size_t blackFactor_ = 1;
    size_t blackBits_ = 1;
};

// Ink over a page: where it is, how much of each ink (K C M Y, summed coverage) and on how
// many dots.
struct Ink {
    uint32_t left = UINT32_MAX, top = UINT32_MAX, right = 0, bottom = 0;
    std::array<double, 4> amount{};
    size_t dots = 0;

    uint32_t Width() const { return right > left ? right - left : 0; }
    uint32_t Height() const { return bottom > top ? bottom - top : 0; }
};

Ink InkOf(const InkLevels& page);

// Whether any of the bytes is not zero; a plain loop, which the sanitizers' build keeps
// cheaper than an algorithm over a vector's iterators.
bool AnyInked(const uint8_t* bytes, size_t count);

// One component of a page's Configure Raster Data block: its resolution and its levels.
struct RasterComponent {
    uint16_t xResolution = 0;
    uint16_t yResolution = 0;
    unsigned levels = 2;
};

// The components of one Configure Raster Data block given its data, empty when it is not of
// format 2.
std::vector<RasterComponent> ComponentsOf(std::span<const uint8_t> configuration);

// The components of the job's first Configure Raster Data block (ESC *g#W, format 2: black
// first, then the colours), empty when the job has none.
std::vector<RasterComponent> RasterComponents(std::span<const uint8_t> job);

// Bytes per plane row index of a raster row for rows `dots` wide at resolution `resolution`,
// rounded up to whole bytes at the colour resolution: a bound the decoder can read the rows
// of a page at most that wide with. Empty without components.
std::vector<size_t> PlaneRowBytes(std::span<const RasterComponent> components, uint32_t dots, uint16_t resolution);

} // namespace qx::test
