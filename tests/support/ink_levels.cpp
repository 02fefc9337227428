#include "tests/support/ink_levels.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace qx::test {
namespace {

constexpr size_t kComponentBytes = 6; // x, y (big-endian), 0, level count
constexpr uint8_t kFormatOfComponents = 2;

unsigned BitsOf(unsigned levels)
{
    unsigned bits = 1;
    while ((1u << bits) < levels)
        ++bits;
    return bits;
}

uint16_t BigEndian(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

} // namespace

InkLevels::InkLevels(DecodedPage page, std::span<const size_t> bytes) : page_(std::move(page))
{
    if (bytes.empty())
        return;
    colourBytes_ = std::max<size_t>(bytes.back(), 1);
    // Black and three colours take four bit rows at the least: fewer rows are black alone, a
    // bit row for each bit of its level, and no colour ink.
    if (bytes.size() < 4) {
        blackRows_ = blackBits_ = bytes.size();
        return;
    }
    size_t colourRows = 0;
    for (size_t i = bytes.size(); i > 0 && bytes[i - 1] == colourBytes_; --i)
        ++colourRows;
    colourBits_ = std::clamp<size_t>(colourRows / 3, 1, 2);
    blackRows_ = bytes.size() > 3 * colourBits_ ? bytes.size() - 3 * colourBits_ : 1;
    blackFactor_ = std::max<size_t>(bytes.front() / colourBytes_, 1);
    blackBits_ = blackFactor_ == 1 ? blackRows_ : 1;
}

double InkLevels::Coverage(int ink, uint32_t x, uint32_t y) const
{
    if (ink == 0 && blackBits_ == 1) {
        int dots = 0;
        for (size_t r = 0; r < blackRows_; ++r)
            for (size_t dx = 0; dx < blackFactor_; ++dx)
                dots += Bit(r, y, x * blackFactor_ + dx);
        return double(dots) / double(blackRows_ * blackFactor_);
    }
    const size_t first = ink == 0 ? 0 : blackRows_ + (ink - 1) * colourBits_;
    const size_t bits = ink == 0 ? blackBits_ : colourBits_;
    return double(Level(first, bits, x, y)) / double((1 << bits) - 1);
}

const uint8_t* InkLevels::RowBytes(size_t plane, size_t row) const
{
    if (plane >= page_.planes.size() || row >= page_.planes[plane].rows.size())
        return nullptr;
    return page_.planes[plane].rows[row].data();
}

unsigned InkLevels::LevelRow(int ink, uint32_t y, unsigned* levels, uint32_t width, uint8_t* inkedBlocks) const
{
    const auto bit = [](const uint8_t* row, size_t x) { return row != nullptr ? (row[x >> 3] >> (7 - (x & 7))) & 1 : 0; };
    // Eight colour dots whose bytes in every bit row are zero have no ink: most of a page.
    const auto blank = [](const std::vector<const uint8_t*>& rows, size_t from, size_t count) {
        for (const uint8_t* row : rows)
            if (row != nullptr && AnyInked(row + from, count))
                return false;
        return true;
    };
    width = std::min(width, Width());
    const bool countedBlack = ink == 0 && blackBits_ == 1;
    const size_t first = ink == 0 ? 0 : blackRows_ + (ink - 1) * colourBits_;
    const size_t rowCount = countedBlack ? blackRows_ : (ink == 0 ? blackBits_ : colourBits_);
    const size_t perDot = countedBlack ? blackFactor_ : 1;
    std::vector<const uint8_t*> rows(rowCount);
    for (size_t r = 0; r < rowCount; ++r)
        rows[r] = RowBytes(first + r, y);
    for (uint32_t start = 0; start < width; start += 8) {
        const uint32_t end = std::min(width, start + 8);
        if (blank(rows, start / 8 * perDot, perDot)) {
            std::fill(levels + start, levels + end, 0u);
            continue;
        }
        if (inkedBlocks != nullptr)
            inkedBlocks[start / 8] = 1;
        for (uint32_t x = start; x < end; ++x) {
            unsigned level = 0;
            if (countedBlack) {
                for (const uint8_t* row : rows)
                    for (size_t dx = 0; dx < perDot; ++dx)
                        level += static_cast<unsigned>(bit(row, x * perDot + dx));
            } else {
                // Two-bit levels come Gray-coded: the first row holds low ^ high.
                const int high = rowCount > 1 ? bit(rows[1], x) : 0;
                level = static_cast<unsigned>((bit(rows[0], x) ^ high) | high << 1);
            }
            levels[x] = level;
        }
    }
    return LevelCount(ink) - 1;
}

void InkLevels::ShadeRow(int ink, uint32_t y, uint8_t* shades, uint32_t width) const
{
    width = std::min(width, Width());
    std::vector<unsigned> levels(width);
    const unsigned full = LevelRow(ink, y, levels.data(), width);
    for (uint32_t x = 0; x < width; ++x)
        shades[x] = static_cast<uint8_t>((255 * (full - levels[x]) + full / 2) / full);
}

unsigned InkLevels::LevelCount(int ink) const
{
    if (ink == 0 && blackBits_ == 1)
        return static_cast<unsigned>(blackRows_ * blackFactor_) + 1;
    return 1u << (ink == 0 ? blackBits_ : colourBits_);
}

uint32_t InkLevels::InkedWidth() const
{
    size_t widest = 0;
    for (const PlaneImage& plane : page_.planes)
        for (const std::vector<uint8_t>& row : plane.rows) {
            size_t used = row.size();
            while (used > 0 && row[used - 1] == 0)
                --used;
            if (used == 0)
                continue;
            // A plane wider than the colour rows holds several dots per colour dot.
            const size_t perDot = std::max<size_t>(row.size() / colourBytes_, 1);
            widest = std::max(widest, (used * 8 + perDot - 1) / perDot);
        }
    return static_cast<uint32_t>(std::min<size_t>(widest, Width()));
}

bool InkLevels::Lays(int ink) const
{
    const size_t first = ink == 0 ? 0 : blackRows_ + static_cast<size_t>(ink - 1) * colourBits_;
    const size_t last = std::min(first + (ink == 0 ? blackRows_ : colourBits_), page_.planes.size());
    for (size_t plane = first; plane < last; ++plane)
        for (const std::vector<uint8_t>& row : page_.planes[plane].rows)
            if (AnyInked(row.data(), row.size()))
                return true;
    return false;
}

int InkLevels::Level(size_t first, size_t bits, uint32_t x, uint32_t y) const
{
    if (bits == 1)
        return Bit(first, y, x);
    const int high = Bit(first + 1, y, x);
    const int low = Bit(first, y, x) ^ high;
    return low | high << 1;
}

int InkLevels::Bit(size_t plane, size_t row, size_t x) const
{
    if (plane >= page_.planes.size() || row >= page_.planes[plane].rows.size())
        return 0;
    const auto& bytes = page_.planes[plane].rows[row];
    return x / 8 < bytes.size() && (bytes[x / 8] & (0x80 >> (x % 8))) != 0 ? 1 : 0;
}

Ink InkOf(const InkLevels& page)
{
    Ink ink;
    const uint32_t width = page.Width();
    std::vector<unsigned> levels(size_t{4} * width);
    const std::array<const unsigned*, 4> row = {levels.data(), levels.data() + width, levels.data() + 2 * width,
                                                levels.data() + 3 * width};
    const uint32_t blockCount = (width + 7) / 8;
    std::vector<uint8_t> inkedBlocks(blockCount);
    std::array<double, 4> sum{};
    for (uint32_t y = 0; y < page.Height(); ++y) {
        std::fill(inkedBlocks.begin(), inkedBlocks.end(), uint8_t{0});
        std::array<double, 4> full{};
        for (int i = 0; i < 4; ++i)
            full[static_cast<size_t>(i)] =
                page.LevelRow(i, y, levels.data() + static_cast<size_t>(i) * width, width, inkedBlocks.data());
        // Only the blocks of eight dots some ink marks hold a dot with ink.
        for (uint32_t block = 0; block < blockCount; ++block) {
            if (inkedBlocks[block] == 0)
                continue;
            for (uint32_t x = block * 8; x < std::min(width, block * 8 + 8); ++x) {
                // A dot without ink adds nothing to any sum.
                if ((row[0][x] | row[1][x] | row[2][x] | row[3][x]) == 0)
                    continue;
                for (size_t i = 0; i < 4; ++i)
                    sum[i] += row[i][x] / full[i];
                ++ink.dots;
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
        }
    }
    ink.amount = sum;
    return ink;
}

bool AnyInked(const uint8_t* bytes, size_t count)
{
    for (const uint8_t* end = bytes + count; bytes != end; ++bytes)
        if (*bytes != 0)
            return true;
    return false;
}

std::vector<RasterComponent> RasterComponents(std::span<const uint8_t> job)
{
    const std::string_view text(reinterpret_cast<const char*>(job.data()), job.size());
    for (size_t at = text.find("\033*g"); at != std::string_view::npos; at = text.find("\033*g", at + 1)) {
        size_t end = at + 3;
        size_t length = 0;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9' && length < 0x10000)
            length = length * 10 + static_cast<size_t>(text[end++] - '0');
        if (end >= text.size() || text[end] != 'W' || text.size() - end - 1 < length || length < 2)
            continue;
        if (auto components = ComponentsOf(job.subspan(end + 1, length)); !components.empty())
            return components;
    }
    return {};
}

std::vector<RasterComponent> ComponentsOf(std::span<const uint8_t> data)
{
    if (data.size() < 2)
        return {};
    const size_t count = data[1];
    if (data[0] != kFormatOfComponents || data.size() != 2 + count * kComponentBytes)
        return {};
    std::vector<RasterComponent> components;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = data.data() + 2 + i * kComponentBytes;
        components.push_back({BigEndian(entry), BigEndian(entry + 2), entry[5]});
    }
    return components;
}

std::vector<size_t> PlaneRowBytes(std::span<const RasterComponent> components, uint32_t dots, uint16_t resolution)
{
    if (components.empty() || resolution == 0)
        return {};
    const auto colour = std::min_element(components.begin(), components.end(), [](const auto& a, const auto& b) {
        return a.xResolution < b.xResolution;
    });
    const uint16_t colourX = std::max<uint16_t>(colour->xResolution, 1);
    const uint16_t colourY = std::max<uint16_t>(colour->yResolution, 1);
    const size_t colourBytes = (uint64_t{dots} * colourX / resolution + 7) / 8;
    std::vector<size_t> bytes;
    for (const RasterComponent& component : components) {
        const size_t rows = BitsOf(component.levels) * std::max<size_t>(component.yResolution / colourY, 1);
        bytes.insert(bytes.end(), rows, colourBytes * std::max<size_t>(component.xResolution / colourX, 1));
    }
    return bytes;
}

} // namespace qx::test
