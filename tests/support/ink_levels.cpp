#include "tests/support/ink_levels.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace qx::test {
namespace {

constexpr size_t kComponentBytes = 6; // x, y (big-endian), 0, level count
constexpr uint8_t kFormatOfComponents = 2;

// Eight dots' bits spread a byte each over a word, the first (highest) bit in the lowest byte:
// the levels of eight dots are made a word at a time. A plain array: the sanitizers' build
// keeps a std::array's index a call.
struct SpreadBits {
    uint64_t of[256];
};
constexpr SpreadBits kSpreadBits = [] {
    SpreadBits spread{};
    for (unsigned byte = 0; byte < 256; ++byte)
        for (unsigned bit = 0; bit < 8; ++bit)
            spread.of[byte] |= uint64_t{(byte >> (7 - bit)) & 1u} << (8 * bit);
    return spread;
}();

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

// A bit row's byte; past its end (a row the page lacks is empty) there is no ink.
unsigned ByteAt(std::span<const uint8_t> row, size_t at)
{
    return at < row.size() ? row[at] : 0u;
}

// Whether bytes [at, at + count) of a bit row hold ink.
bool InkedBytes(std::span<const uint8_t> row, size_t at, size_t count)
{
    return at < row.size() && AnyInked(row.data() + at, std::min(count, row.size() - at));
}

// How many of bits [from, from + count) of a bit row are set.
unsigned InkedBits(std::span<const uint8_t> row, size_t from, size_t count)
{
    unsigned inked = 0;
    for (size_t bit = from; bit < from + count && bit / 8 < row.size(); ++bit)
        inked += (row[bit / 8] >> (7 - bit % 8)) & 1u;
    return inked;
}

// Levels of no ink: zero bytes, set in one go (the sanitizers' build keeps a loop a store at a
// time). A caller asking for no levels may give no buffer.
void NoInk(unsigned* levels, size_t count)
{
    if (count != 0)
        std::memset(levels, 0, count * sizeof(unsigned));
}

// Calls each(i) for the dots [0, count) of a block, count at most eight: a whole block's
// loop unrolls, with no comparison a dot (which the sanitizers' build makes a call).
template <class Each>
void EachDotOfBlock(uint32_t count, Each each)
{
    if (count == 8) {
        for (uint32_t i = 0; i < 8; ++i)
            each(i);
    } else {
        for (uint32_t i = 0; i < count; ++i)
            each(i);
    }
}

// Colour dots are read in groups of 64, a word of each bit row: most groups of a page have no
// ink, and are passed over a word at a time.
constexpr uint32_t kGroupDots = 64;

// The levels of colour dots [from, to) (`from` a multiple of eight, the levels zero) of an ink
// of one bit row, or of two Gray-coded ones (`high` empty for one): the first row holds
// low ^ high.
void GrayLevels(std::span<const uint8_t> first, std::span<const uint8_t> high, uint32_t from, uint32_t to,
                unsigned* levels, uint8_t* inkedBlocks)
{
    for (uint32_t group = from; group < to; group += kGroupDots) {
        const uint32_t end = to - group > kGroupDots ? group + kGroupDots : to;
        const size_t blocks = (end - group + 7) / 8;
        if (!InkedBytes(first, group / 8, blocks) && !InkedBytes(high, group / 8, blocks))
            continue;
        for (uint32_t x = group; x < end; x += 8) {
            const uint32_t count = std::min<uint32_t>(8, end - x);
            unsigned* level = levels + (x - from);
            const unsigned highBits = ByteAt(high, x / 8);
            const unsigned lowBits = ByteAt(first, x / 8) ^ highBits;
            if ((lowBits | highBits) != 0 && inkedBlocks != nullptr)
                inkedBlocks[(x - from) / 8] = 1;
            const uint64_t lanes = kSpreadBits.of[lowBits] | kSpreadBits.of[highBits] << 1;
            EachDotOfBlock(count, [&](uint32_t i) { level[i] = static_cast<unsigned>(lanes >> (8 * i)) & 3u; });
        }
    }
}

// Adds to the levels of colour dots [from, to) (`from` a multiple of eight) the dots one bit
// row of counted black holds in each, `perDot` bits a colour dot.
void AddCountedRow(std::span<const uint8_t> row, size_t perDot, uint32_t from, uint32_t to, unsigned* levels,
                   uint8_t* inkedBlocks)
{
    for (uint32_t group = from; group < to; group += kGroupDots) {
        const uint32_t end = to - group > kGroupDots ? group + kGroupDots : to;
        if (!InkedBytes(row, group / 8 * perDot, (end - group + 7) / 8 * perDot))
            continue;
        for (uint32_t x = group; x < end; x += 8) {
            const size_t at = x / 8 * perDot; // the block's first byte
            if (!InkedBytes(row, at, perDot))
                continue;
            if (inkedBlocks != nullptr)
                inkedBlocks[(x - from) / 8] = 1;
            const uint32_t count = std::min<uint32_t>(8, end - x);
            unsigned* level = levels + (x - from);
            if (perDot <= 8) {
                // The block's bits in one word, the first at the top: each dot takes the next perDot.
                uint64_t bits = 0;
                for (size_t i = 0; i < perDot; ++i)
                    bits = bits << 8 | ByteAt(row, at + i);
                bits <<= 64 - 8 * perDot;
                EachDotOfBlock(count, [&](uint32_t i) {
                    level[i] += static_cast<unsigned>(std::popcount(bits << (perDot * i) >> (64 - perDot)));
                });
            } else {
                for (uint32_t i = 0; i < count; ++i)
                    level[i] += InkedBits(row, (size_t{x} + i) * perDot, perDot);
            }
        }
    }
}

// Bytes of a row up to its last inked one; trailing paper is passed over a word at a time.
size_t UsedBytes(const uint8_t* bytes, size_t count)
{
    for (uint64_t word = 0; count >= 8; count -= 8) {
        std::memcpy(&word, bytes + count - 8, 8);
        if (word != 0)
            break;
    }
    while (count > 0 && bytes[count - 1] == 0)
        --count;
    return count;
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
        unsigned dots = 0;
        for (size_t r = 0; r < blackRows_; ++r)
            dots += InkedBits(RowBytes(r, y), size_t{x} * blackFactor_, blackFactor_);
        return double(dots) / double(blackRows_ * blackFactor_);
    }
    const size_t first = ink == 0 ? 0 : blackRows_ + (ink - 1) * colourBits_;
    const size_t bits = ink == 0 ? blackBits_ : colourBits_;
    const unsigned high = bits == 1 ? 0 : InkedBits(RowBytes(first + 1, y), x, 1);
    const unsigned level = (InkedBits(RowBytes(first, y), x, 1) ^ high) | high << 1;
    return double(level) / double((1 << bits) - 1);
}

std::span<const uint8_t> InkLevels::RowBytes(size_t plane, size_t row) const
{
    if (plane >= page_.planes.size() || row >= page_.planes[plane].rows.size())
        return {};
    return page_.planes[plane].rows[row];
}

unsigned InkLevels::LevelRow(int ink, uint32_t y, unsigned* levels, uint32_t width, uint8_t* inkedBlocks) const
{
    return Levels(ink, y, 0, std::min(width, Width()), levels, inkedBlocks);
}

unsigned InkLevels::Levels(int ink, uint32_t y, uint32_t from, uint32_t to, unsigned* levels,
                           uint8_t* inkedBlocks) const
{
    NoInk(levels, to - from);
    if (ink == 0 && blackBits_ == 1) {
        for (size_t r = 0; r < blackRows_; ++r)
            AddCountedRow(RowBytes(r, y), blackFactor_, from, to, levels, inkedBlocks);
    } else {
        const size_t first = ink == 0 ? 0 : blackRows_ + (ink - 1) * colourBits_;
        const size_t bits = ink == 0 ? blackBits_ : colourBits_;
        GrayLevels(RowBytes(first, y), bits > 1 ? RowBytes(first + 1, y) : std::span<const uint8_t>(), from, to,
                   levels, inkedBlocks);
    }
    return LevelCount(ink) - 1;
}

void InkLevels::ShadeRow(int ink, uint32_t y, uint8_t* shades, uint32_t width) const
{
    // A stretch of the row at a time, its levels on the stack (plain arrays: the sanitizers'
    // build keeps a std::array's index a call); paper stays 255.
    constexpr uint32_t kStretch = 512;
    unsigned levels[kStretch];
    uint8_t inkedBlocks[kStretch / 8];
    width = std::min(width, Width());
    for (uint32_t from = 0; from < width; from += kStretch) {
        const uint32_t to = width - from > kStretch ? from + kStretch : width;
        std::memset(inkedBlocks, 0, sizeof inkedBlocks);
        const unsigned full = Levels(ink, y, from, to, levels, inkedBlocks);
        std::memset(shades + from, 255, to - from);
        for (uint32_t x = from; x < to; x += 8) {
            if (inkedBlocks[(x - from) / 8] == 0)
                continue;
            for (uint32_t i = x, end = std::min(to, x + 8); i < end; ++i)
                shades[i] = static_cast<uint8_t>((255 * (full - levels[i - from]) + full / 2) / full);
        }
    }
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
            const size_t used = UsedBytes(row.data(), row.size());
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

Ink InkOf(const InkLevels& page)
{
    Ink ink;
    const uint32_t width = page.Width();
    std::vector<unsigned> levels(size_t{4} * width);
    const uint32_t blockCount = (width + 7) / 8;
    std::vector<uint8_t> inkedBlocks(blockCount);
    uint8_t* inked = inkedBlocks.data();
    // Plain arrays: the sanitizers' build keeps a std::array's index a call.
    const unsigned* row[4];
    double sum[4] = {};
    double full[4];
    // An ink the page never lays keeps its levels zero, unread: a page of text is black alone.
    bool lays[4];
    for (size_t i = 0; i < 4; ++i) {
        row[i] = levels.data() + i * width;
        full[i] = page.LevelCount(static_cast<int>(i)) - 1;
        lays[i] = page.Lays(static_cast<int>(i));
    }
    for (uint32_t y = 0; y < page.Height(); ++y) {
        std::fill_n(inked, blockCount, uint8_t{0});
        for (size_t i = 0; i < 4; ++i)
            if (lays[i])
                page.LevelRow(static_cast<int>(i), y, levels.data() + i * width, width, inked);
        // Only the blocks of eight dots some ink marks hold a dot with ink; eight blocks without
        // any, most of a row, are passed over at once.
        for (uint32_t group = 0; group < blockCount; group += 8) {
            const uint32_t groupEnd = std::min(blockCount, group + 8);
            if (!AnyInked(inked + group, groupEnd - group))
                continue;
            for (uint32_t block = group; block < groupEnd; ++block) {
                if (inked[block] == 0)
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
    }
    ink.amount = {sum[0], sum[1], sum[2], sum[3]};
    return ink;
}

bool AnyInked(const uint8_t* bytes, size_t count)
{
    // Words at a time: paper, most of a page, costs a comparison per 32 bytes. A plain array:
    // the sanitizers' build keeps a std::array's index a call.
    size_t at = 0;
    for (; count - at >= 32; at += 32) {
        uint64_t words[4];
        std::memcpy(words, bytes + at, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) != 0)
            return true;
    }
    for (; count - at >= 8; at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + at, 8);
        if (word != 0)
            return true;
    }
    for (; at < count; ++at)
        if (bytes[at] != 0)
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
