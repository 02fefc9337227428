/*
 * Reads and writes runs of one channel's samples in an image row, one byte per sample, whatever
 * the pixel layout. The two entry points check the range, scale each x to the channel's own
 * resolution and pass single samples to a switch on the layout. That switch fetches the row
 * pointer and moves the bits with a pair of bit helpers. All of it relies on the geometry held in
 * the image, which must be computed beforehand.
 */
#include "engine/ipp/ipp_image.h"

namespace {

// Bits are numbered from the most significant bit of the first byte.
DWORD GetBits(const BYTE* row, uint64_t at, DWORD count)
{
    DWORD value = 0;
    // The first bit read ends up highest: from 0xB4 (1011 0100), three bits at position 2 are 1,
    // 1, 0 and give 6.
    for (DWORD i = 0; i < count; ++i, ++at)
        value = (value << 1) | ((row[at / 8] >> (7 - at % 8)) & 1u);
    return value;
}

void PutBits(BYTE* row, uint64_t at, DWORD count, DWORD value)
{
    // Only the addressed bits change, so samples sharing a byte survive; bits of the value above
    // count are dropped.
    for (DWORD i = 0; i < count; ++i, ++at) {
        const BYTE bit = static_cast<BYTE>(0x80u >> (at % 8));
        if ((value >> (count - 1 - i)) & 1u)
            row[at / 8] |= bit;
        else
            row[at / 8] &= static_cast<BYTE>(~bit);
    }
}

struct Sample {
    IPPImage* image;
    DWORD row;
    DWORD channel;
    DWORD pixel;
};

bool ReadSample(const Sample& s, DWORD& value)
{
    const IPPChannelGeometry& g = s.image->geometry[s.channel];
    value = 0;
    switch (s.image->header.layout) {
    case kIppLayoutBitPlanes:
        for (DWORD plane = 0; plane < g.planes; ++plane) {
            const BYTE* row = IPPGetImageRowPointer(s.image, s.row, s.channel, plane);
            if (row == nullptr)
                return false;
            // Plane 0 carries the lowest bit of the sample.
            value |= GetBits(row, s.pixel, 1) << plane;
        }
        return true;
    case kIppLayoutPacked: {
        const BYTE* row = IPPGetImageRowPointer(s.image, s.row, s.channel, 0);
        if (row != nullptr)
            value = GetBits(row, uint64_t{s.pixel} * g.bits, g.bits);
        return row != nullptr;
    }
    default: {
        const BYTE* row = IPPGetImageRowPointer(s.image, s.row, s.channel, 0);
        if (row != nullptr)
            value = (GetBits(row, uint64_t{s.pixel} * s.image->unitBits, s.image->unitBits) >> g.shift) & g.mask;
        return row != nullptr;
    }
    }
}

bool WriteSample(const Sample& s, DWORD value)
{
    const IPPChannelGeometry& g = s.image->geometry[s.channel];
    switch (s.image->header.layout) {
    case kIppLayoutBitPlanes:
        for (DWORD plane = 0; plane < g.planes; ++plane) {
            BYTE* row = IPPGetImageRowPointer(s.image, s.row, s.channel, plane);
            if (row == nullptr)
                return false;
            PutBits(row, s.pixel, 1, (value >> plane) & 1u);
        }
        return true;
    case kIppLayoutPacked: {
        BYTE* row = IPPGetImageRowPointer(s.image, s.row, s.channel, 0);
        if (row != nullptr)
            PutBits(row, uint64_t{s.pixel} * g.bits, g.bits, value);
        return row != nullptr;
    }
    default: {
        BYTE* row = IPPGetImageRowPointer(s.image, s.row, s.channel, 0);
        if (row == nullptr)
            return false;
        const uint64_t at = uint64_t{s.pixel} * s.image->unitBits;
        const DWORD unit = GetBits(row, at, s.image->unitBits);
        const DWORD field = (value & g.mask) << g.shift;
        // The unit is merged, not overwritten, so bits outside this field stay. With shift 5 and
        // mask 0x3F, writing 0 into 0xFFFF leaves 0xF81F.
        PutBits(row, at, s.image->unitBits, (unit & ~(g.mask << g.shift)) | field);
        return true;
    }
    }
}

bool RangeValid(const IPPImage* image, DWORD x, DWORD row, DWORD channel, DWORD count, const void* samples)
{
    // x is checked before the subtraction, which therefore cannot wrap. At width 100, x 90 takes
    // up to 10 samples and x 100 only an empty run.
    return image != nullptr && samples != nullptr && channel < image->geometry.size() &&
           row < image->header.height && x <= image->header.width && count <= image->header.width - x;
}

DWORD PixelOf(const IPPImage* image, DWORD channel, DWORD x)
{
    // A channel at 300 under a maximum of 600 maps x 4 and 5 both to pixel 2. The product is taken
    // in 64 bits so it cannot overflow.
    return static_cast<DWORD>(uint64_t{x} * image->channels[channel].xResolution / image->maxXResolution);
}

} // namespace

int IPPReadChannelRow(IPPImage* image, DWORD x, DWORD row, DWORD channel, DWORD count, BYTE* samples)
{
    if (!RangeValid(image, x, row, channel, count, samples))
        return 0;
    for (DWORD i = 0; i < count; ++i) {
        DWORD value = 0;
        if (!ReadSample({image, row, channel, PixelOf(image, channel, x + i)}, value))
            return 0;
        samples[i] = static_cast<BYTE>(value);
    }
    return 1;
}

int IPPWriteChannelRow(IPPImage* image, DWORD x, DWORD row, DWORD channel, DWORD count, const BYTE* samples)
{
    if (!RangeValid(image, x, row, channel, count, samples))
        return 0;
    // Where several x share a pixel, the last sample wins. A failure part way leaves the earlier
    // samples written.
    for (DWORD i = 0; i < count; ++i)
        if (!WriteSample({image, row, channel, PixelOf(image, channel, x + i)}, samples[i]))
            return 0;
    return 1;
}
