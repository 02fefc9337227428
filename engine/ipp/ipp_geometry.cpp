/*
 * Turns an image's header and channel records into the sizes and offsets by which rows are found,
 * and builds the bytes stored ahead of the raster. ComputeGeometry checks the input and fills the
 * common fields, then one of two layout functions sets the row sizes and `groupSize`. PlaceParts
 * must run before StoredPrefix, which writes the offsets it set.
 */
#include "engine/ipp/ipp_internal.h"

#include <algorithm>
#include <cstring>

namespace qx::ipp {
namespace {

// Bounds that keep every derived size far inside 32 bits.
constexpr DWORD kMaxChannels = 64;
constexpr uint64_t kMaxGroupSize = 64u << 20;
constexpr DWORD kMaxUnitBits = 32;

// Smallest bit count that can number `levels` values, at least 1: 4 levels give 2 and 5 give 3.
DWORD BitsFor(DWORD levels)
{
    DWORD bits = 1;
    while (bits < 32 && (uint64_t{1} << bits) < levels)
        ++bits;
    return bits;
}

// Rounds up to whole bytes and then to a multiple of 4: 20 bits take 3 bytes and are stored as 4.
uint64_t PaddedBytes(uint64_t bits)
{
    return ((bits + 7) / 8 + 3) / 4 * 4;
}

DWORD UnitBitsFor(DWORD totalBits)
{
    for (DWORD unit : {1u, 4u, 8u, 16u, 32u})
        if (totalBits <= unit)
            return unit;
    return 0;
}

bool ChannelsValid(const IPPImage& image)
{
    if (image.channels.empty() || image.channels.size() > kMaxChannels)
        return false;
    return std::all_of(image.channels.begin(), image.channels.end(), [](const IPPChannelRecord& c) {
        return c.levels >= 2 && c.xResolution != 0 && c.yResolution != 0;
    });
}

bool LayoutInterleaved(IPPImage& image)
{
    DWORD total = 0;
    for (size_t i = 0; i < image.channels.size(); ++i) {
        const IPPChannelRecord& c = image.channels[i];
        // Channels share one unit per pixel, so their resolutions must match.
        if (c.xResolution != image.channels[0].xResolution || c.yResolution != image.channels[0].yResolution)
            return false;
        total += image.geometry[i].bits;
    }
    image.unitBits = UnitBitsFor(total);
    if (image.unitBits == 0 || image.unitBits > kMaxUnitBits)
        return false;
    DWORD used = 0;
    for (IPPChannelGeometry& g : image.geometry) {
        used += g.bits;
        // Fields fill the unit from its top bit down: channels of 1, 2 and 2 bits in an 8-bit unit
        // get shifts 7, 5 and 3.
        g.shift = image.unitBits - used;
        // Shifting a 32-bit 1 by 32 is undefined, so the full mask is a case of its own.
        g.mask = g.bits >= 32 ? 0xFFFFFFFFu : (1u << g.bits) - 1;
        g.planes = 1;
        g.groupOffset = 0;
    }
    const uint64_t rowBytes = PaddedBytes(uint64_t{image.header.width} * image.unitBits);
    for (IPPChannelGeometry& g : image.geometry)
        g.rowBytes = static_cast<DWORD>(rowBytes);
    image.groupSize = rowBytes;
    return true;
}

bool LayoutPerChannel(IPPImage& image)
{
    uint64_t offset = 0;
    for (IPPChannelGeometry& g : image.geometry) {
        const bool planes = image.header.layout == kIppLayoutBitPlanes;
        g.planes = planes ? g.bits : 1;
        g.rowBytes = static_cast<DWORD>(PaddedBytes(uint64_t{g.pixels} * (planes ? 1 : g.bits)));
        // Channels lie one after another in a group. For 64 pixels at 1 bit, with channels at 600,
        // 300, 600 and 300 dpi, rows take 8, 4, 8 and 4 bytes, the offsets are 0, 16, 20 and 36,
        // and the group takes 40 bytes.
        g.groupOffset = offset;
        offset += uint64_t{g.rowsPerGroup} * g.planes * g.rowBytes;
        if (offset > kMaxGroupSize)
            return false;
    }
    image.groupSize = offset;
    return true;
}

} // namespace

bool ComputeGeometry(IPPImage& image)
{
    if (!ChannelsValid(image) || image.header.width == 0 || image.header.height == 0)
        return false;
    DWORD minY = 0xFFFFFFFFu;
    image.maxXResolution = image.maxYResolution = 0;
    for (const IPPChannelRecord& c : image.channels) {
        image.maxXResolution = std::max(image.maxXResolution, c.xResolution);
        image.maxYResolution = std::max(image.maxYResolution, c.yResolution);
        minY = std::min(minY, c.yResolution);
    }
    // A group spans one row of the coarsest channel: with 600 and 300 it covers 2 image rows, so 8
    // rows make 4 groups.
    image.ratio = image.maxYResolution / minY;
    image.groupCount = image.header.height / image.ratio;
    // Tests a row at 32 bits per pixel, the widest possible, so the row sizes derived below fit in
    // a DWORD.
    if (image.groupCount == 0 || PaddedBytes(image.header.width) * 32 > kMaxGroupSize)
        return false;
    image.geometry.assign(image.channels.size(), IPPChannelGeometry{});
    for (size_t i = 0; i < image.channels.size(); ++i) {
        const IPPChannelRecord& c = image.channels[i];
        IPPChannelGeometry& g = image.geometry[i];
        g.rowsPerGroup = c.yResolution / minY;
        g.bits = BitsFor(c.levels);
        g.pixels = static_cast<DWORD>(
            (uint64_t{c.xResolution} * image.header.width + image.maxXResolution - 1) / image.maxXResolution);
    }
    switch (image.header.layout) {
    case kIppLayoutBitPlanes:
    case kIppLayoutPacked:
        return LayoutPerChannel(image) && image.groupSize <= kMaxGroupSize;
    case kIppLayoutInterleaved:
        return LayoutInterleaved(image);
    default:
        return false;
    }
}

// With 4 channels, 3 extra bytes and 2 words, the extra bytes start at 46 + 80 = 126, the words at
// 129 and the data at 137; an absent part gets offset 0.
void PlaceParts(IPPImage& image)
{
    IPPHeader& h = image.header;
    const DWORD records = kIppHeaderSize + kIppChannelRecordSize * h.channelCount;
    h.headerSize = kIppHeaderSize;
    h.extraSize = static_cast<DWORD>(image.extra.size());
    h.extraOffset = image.extra.empty() ? 0 : records;
    h.wordCount = static_cast<DWORD>(image.words.size());
    h.wordListOffset = image.words.empty() ? 0 : records + h.extraSize;
    h.dataOffset = records + h.extraSize + 4 * h.wordCount;
}

namespace {

void AppendWord(std::vector<BYTE>& out, DWORD value, bool swap)
{
    if (swap)
        value = __builtin_bswap32(value);
    const size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, &value, 4);
}

} // namespace

std::vector<BYTE> StoredPrefix(const IPPImage& image)
{
    const IPPHeader& h = image.header;
    const bool swap = image.bigEndian;
    std::vector<BYTE> out;
    out.reserve(h.dataOffset);
    const WORD magic = swap ? kIppMagicSwapped : kIppMagic;
    out.resize(2);
    std::memcpy(out.data(), &magic, 2);
    for (DWORD value : {h.width, h.height, h.type, h.channelCount, h.headerSize, h.layout, h.dataOffset, h.extraSize,
                        h.extraOffset, h.wordCount, h.wordListOffset})
        AppendWord(out, value, swap);
    for (const IPPChannelRecord& c : image.channels)
        for (DWORD value : {c.levels, c.xResolution, c.yResolution, c.kind, c.reserved})
            AppendWord(out, value, swap);
    // Extra bytes are plain bytes, not words, so they are copied unswapped.
    out.insert(out.end(), image.extra.begin(), image.extra.end());
    for (DWORD word : image.words)
        AppendWord(out, word, swap);
    return out;
}

} // namespace qx::ipp
