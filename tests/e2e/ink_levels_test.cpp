// Decoded pages read as ink levels: every way of reading a row (levels, shades, coverage, the
// page's ink and width) against a plain dot-by-dot reading of the bit rows, over random planes
// of every raster layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstddef>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"

namespace {

using qx::test::DecodedPage;
using qx::test::InkLevels;

// A raster layout: the plane row bytes in colour bytes, and how its rows read.
struct Layout {
    const char* name;
    std::vector<size_t> rowBytes; // times the colour bytes
    size_t blackRows;
    size_t blackFactor;
    size_t blackBits;
    size_t colourBits;
};

// 648 dots: groups of 64 and a part group, and past the shade rows' 512-dot stretch into a part
// stretch.
constexpr size_t kColourBytes = 81;

// The reference: one bit at a time, none where the page has no such plane, row or byte.
unsigned BitOf(const DecodedPage& page, size_t plane, size_t row, size_t bit)
{
    if (plane >= page.planes.size() || row >= page.planes[plane].rows.size())
        return 0;
    const std::vector<uint8_t>& bytes = page.planes[plane].rows[row];
    return bit / 8 < bytes.size() ? (bytes[bit / 8] >> (7 - bit % 8)) & 1u : 0u;
}

bool Counted(const Layout& layout, int ink)
{
    return ink == 0 && layout.blackBits == 1;
}

unsigned LevelOf(const DecodedPage& page, const Layout& layout, int ink, size_t x, size_t y)
{
    if (Counted(layout, ink)) {
        unsigned dots = 0;
        for (size_t r = 0; r < layout.blackRows; ++r)
            for (size_t i = 0; i < layout.blackFactor; ++i)
                dots += BitOf(page, r, y, x * layout.blackFactor + i);
        return dots;
    }
    // Two bit rows come Gray-coded: the first holds low ^ high.
    const size_t first = ink == 0 ? 0 : layout.blackRows + size_t(ink - 1) * layout.colourBits;
    const size_t rows = ink == 0 ? layout.blackBits : layout.colourBits;
    const unsigned high = rows > 1 ? BitOf(page, first + 1, y, x) : 0;
    return (BitOf(page, first, y, x) ^ high) | high << 1;
}

unsigned FullOf(const Layout& layout, int ink)
{
    return Counted(layout, ink) ? unsigned(layout.blackRows * layout.blackFactor)
                                : (1u << (ink == 0 ? layout.blackBits : layout.colourBits)) - 1;
}

// Random rows: blank ones, sparse ones, dense ones and solid ones; some planes lack rows, and
// the last plane may be missing.
DecodedPage RandomPage(const Layout& layout, std::mt19937& random, size_t rows, bool lastPlaneMissing)
{
    DecodedPage page;
    page.rowCount = rows;
    const size_t planes = layout.rowBytes.size() - (lastPlaneMissing ? 1 : 0);
    for (size_t p = 0; p < planes; ++p) {
        qx::test::PlaneImage plane;
        const size_t planeRows = p == 1 ? rows / 2 : rows;
        for (size_t r = 0; r < planeRows; ++r) {
            std::vector<uint8_t> bytes(layout.rowBytes[p] * kColourBytes, 0);
            const unsigned kind = random() % 4;
            for (uint8_t& byte : bytes)
                if (kind == 3)
                    byte = 0xFF;
                else if (kind == 2 || (kind == 1 && random() % 8 == 0))
                    byte = static_cast<uint8_t>(random());
            plane.rows.push_back(std::move(bytes));
        }
        page.planes.push_back(std::move(plane));
    }
    return page;
}

std::vector<Layout> Layouts()
{
    return {
        {"one bit each, black alone a row", {1, 1, 1, 1}, 1, 1, 1, 1},
        {"two-bit colours", {1, 1, 1, 1, 1, 1, 1}, 1, 1, 1, 2},
        {"two-bit black and colours", {1, 1, 1, 1, 1, 1, 1, 1}, 2, 1, 2, 2},
        {"black of two rows at twice the dots", {2, 2, 1, 1, 1, 1, 1, 1}, 2, 2, 1, 2},
        {"black at four times the dots", {4, 1, 1, 1, 1, 1, 1}, 1, 4, 1, 2},
        {"black of three rows at four times the dots", {4, 4, 4, 1, 1, 1}, 3, 4, 1, 1},
        {"black alone, one bit", {1}, 1, 1, 1, 1},
        {"black alone, two bits", {1, 1}, 2, 1, 2, 1},
    };
}

TEST(InkLevels, RowsReadAsTheirDotsOneByOne)
{
    std::mt19937 random(7);
    for (const Layout& layout : Layouts())
        for (const bool lastPlaneMissing : {false, true}) {
            SCOPED_TRACE(std::string(layout.name) + (lastPlaneMissing ? ", last plane missing" : ""));
            constexpr size_t kRows = 24;
            DecodedPage page = RandomPage(layout, random, kRows, lastPlaneMissing);
            std::vector<size_t> rowBytes;
            for (const size_t bytes : layout.rowBytes)
                rowBytes.push_back(bytes * kColourBytes);
            const InkLevels levels(page, rowBytes);
            const uint32_t width = levels.Width();
            ASSERT_EQ(width, kColourBytes * 8);
            for (int ink = 0; ink < 4; ++ink) {
                SCOPED_TRACE(ink);
                const unsigned full = FullOf(layout, ink);
                EXPECT_EQ(levels.LevelCount(ink), full + 1);
                bool lays = false;
                for (uint32_t y = 0; y < kRows + 2; ++y) {
                    SCOPED_TRACE(y);
                    std::vector<unsigned> expected(width);
                    for (uint32_t x = 0; x < width; ++x) {
                        expected[x] = LevelOf(page, layout, ink, x, y);
                        lays = lays || expected[x] != 0;
                        ASSERT_EQ(levels.Coverage(ink, x, y), double(expected[x]) / double(full)) << x;
                    }
                    // A block of eight dots holds ink where one of its dots does: its bytes hold
                    // the bits of its dots alone.
                    std::vector<bool> expectedBlocks(width / 8);
                    for (size_t b = 0; b < expectedBlocks.size(); ++b)
                        expectedBlocks[b] = std::any_of(expected.begin() + std::ptrdiff_t(b * 8),
                                                        expected.begin() + std::ptrdiff_t(b * 8 + 8),
                                                        [](unsigned level) { return level != 0; });
                    for (const uint32_t asked : {width, width - 3, 13u, 64u, 71u, 512u, 517u, width + 9}) {
                        SCOPED_TRACE(asked);
                        const uint32_t read = std::min(asked, width);
                        // Past the dots asked for, nothing is written.
                        constexpr unsigned kUnwritten = 0xDEAD;
                        std::vector<unsigned> got(width + 16, kUnwritten);
                        std::vector<uint8_t> shades(width + 16, 7);
                        // Blocks without ink are left as they were.
                        std::vector<uint8_t> blocks(width / 8 + 2);
                        for (size_t b = 0; b < blocks.size(); ++b)
                            blocks[b] = b % 3 == 0 ? 5 : 0;
                        const std::vector<uint8_t> before = blocks;
                        ASSERT_EQ(levels.LevelRow(ink, y, got.data(), asked, blocks.data()), full);
                        levels.ShadeRow(ink, y, shades.data(), asked);
                        for (uint32_t x = 0; x < width + 16; ++x) {
                            const bool written = x < read;
                            ASSERT_EQ(got[x], written ? expected[x] : kUnwritten) << x;
                            ASSERT_EQ(shades[x], written ? (255 * (full - expected[x]) + full / 2) / full : 7u) << x;
                        }
                        for (size_t b = 0; b < blocks.size(); ++b) {
                            const bool inked = b < (read + 7) / 8 && expectedBlocks[b];
                            ASSERT_EQ(blocks[b], inked ? 1 : before[b]) << "block " << b;
                        }
                    }
                    // No dots asked for: no buffer needed (an empty vector's).
                    ASSERT_EQ(levels.LevelRow(ink, y, nullptr, 0), full);
                    levels.ShadeRow(ink, y, nullptr, 0);
                }
                // A black-alone raster has no colour ink at all.
                EXPECT_EQ(levels.Lays(ink), lays);
            }
        }
}

// The page's ink, summed dot by dot in rows from the top, and its width to the byte.
TEST(InkLevels, PageInkAndWidthAsTheirDotsOneByOne)
{
    std::mt19937 random(11);
    for (const Layout& layout : Layouts()) {
        SCOPED_TRACE(layout.name);
        std::vector<size_t> rowBytes;
        for (const size_t bytes : layout.rowBytes)
            rowBytes.push_back(bytes * kColourBytes);
        for (const size_t rows : {size_t{0}, size_t{1}, size_t{9}}) {
            DecodedPage page = RandomPage(layout, random, rows, false);
            // Ink that ends part-way through a row, past the first group of dots.
            for (qx::test::PlaneImage& plane : page.planes)
                for (std::vector<uint8_t>& bytes : plane.rows)
                    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * 3 / 4), bytes.end(), 0);
            const InkLevels levels(page, rowBytes);
            qx::test::Ink expected;
            size_t widest = 0;
            for (uint32_t y = 0; y < rows; ++y)
                for (uint32_t x = 0; x < levels.Width(); ++x) {
                    std::array<unsigned, 4> level{};
                    for (int ink = 0; ink < 4; ++ink)
                        level[size_t(ink)] = LevelOf(page, layout, ink, x, y);
                    for (size_t p = 0; p < page.planes.size(); ++p) {
                        const size_t perDot = layout.rowBytes[p];
                        for (size_t bit = x * perDot; bit < (x + 1) * perDot; ++bit)
                            if (BitOf(page, p, y, bit) != 0)
                                widest = std::max<size_t>(widest, (bit / 8 * 8 + 8 + perDot - 1) / perDot);
                    }
                    if (level == std::array<unsigned, 4>{})
                        continue;
                    for (int ink = 0; ink < 4; ++ink)
                        expected.amount[size_t(ink)] += level[size_t(ink)] / double(FullOf(layout, ink));
                    ++expected.dots;
                    expected.left = std::min(expected.left, x);
                    expected.top = std::min(expected.top, y);
                    expected.right = std::max(expected.right, x + 1);
                    expected.bottom = std::max(expected.bottom, y + 1);
                }
            const qx::test::Ink ink = qx::test::InkOf(levels);
            EXPECT_EQ(ink.amount, expected.amount);
            EXPECT_EQ(ink.dots, expected.dots);
            EXPECT_EQ(std::tie(ink.left, ink.top, ink.right, ink.bottom),
                      std::tie(expected.left, expected.top, expected.right, expected.bottom));
            EXPECT_EQ(levels.InkedWidth(), widest);
        }
    }
}

} // namespace
