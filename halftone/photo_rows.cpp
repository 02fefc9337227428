#include "halftone/photo_rows.h"

#include <algorithm>
#include <vector>

namespace qx::halftone::test {
namespace {

using Rgb = std::array<uint8_t, 3>;

// A photograph in miniature: slow colour waves, a white margin and a white gap wide enough
// for whole blank groups, a near-white patch, a dark patch, every fifth row white.
Rgb PhotoPixel(int x, int r)
{
    if (r % 5 == 4 || x < 11 || (x >= 70 && x < 100))
        return {255, 255, 255};
    if (x >= 40 && x < 52)
        return {static_cast<uint8_t>(250 + (x + r) % 6), 254, static_cast<uint8_t>(249 + x % 7)};
    if (x >= 120 && x < 134)
        return {static_cast<uint8_t>(r * 3 % 20), static_cast<uint8_t>(x % 9), 12};
    // Triangle waves in integers, so the pinned bytes depend on no maths library.
    const auto wave = [&](int phase) {
        const int t = (x * 9 + r * 31 + phase) % 510;
        return static_cast<uint8_t>(t < 255 ? t : 509 - t);
    };
    return {wave(0), wave(170), wave(340)};
}

// The index of a colour in the palette below.
uint8_t PaletteIndex(const Rgb& c)
{
    if (c == Rgb{255, 255, 255})
        return 255;
    return static_cast<uint8_t>(c[0] / 51 % 6 + 6 * (c[1] / 42 % 7) + 42 * (c[2] / 51 % 6));
}

} // namespace

uint32_t PaletteColour(uint16_t index)
{
    if (index >= 252)
        return 0xFFFFFF00u;
    const uint32_t r = index % 6 * 51u, g = index / 6 % 7 * 42u, b = index / 42 * 51u;
    return (r << 8) | (g << 16) | (b << 24);
}

InputRow PhotoRow(uint32_t format, int r, uint16_t width, uint16_t blackWidth)
{
    InputRow row;
    std::vector<uint8_t>& bytes = row.bytes;
    switch (format) {
    case kInputChunkyRow:
        bytes.resize(3u * width);
        for (int x = 0; x < width; ++x) {
            const Rgb c = PhotoPixel(x % kPhotoPeriod, r);
            for (int ch = 0; ch < 3; ++ch)
                bytes[ch * width + x] = c[ch];
        }
        break;
    case kInputIndex8:
        for (int x = 0; x < width; ++x)
            bytes.push_back(PaletteIndex(PhotoPixel(x % kPhotoPeriod, r)));
        break;
    case kInputPlanes: // K at its own width, then C, M, Y: ink values, 0 for none
        bytes.resize(blackWidth + 3u * width);
        for (int x = 0; x < blackWidth; ++x) {
            const Rgb c = PhotoPixel(x * width / blackWidth, r);
            bytes[x] = static_cast<uint8_t>(255 - std::max({c[0], c[1], c[2]}));
        }
        for (int x = 0; x < width; ++x) {
            const Rgb c = PhotoPixel(x % kPhotoPeriod, r);
            for (int ch = 0; ch < 3; ++ch)
                bytes[blackWidth + ch * width + x] = static_cast<uint8_t>(255 - c[ch]);
        }
        break;
    default:
        for (int x = 0; x < width; ++x) {
            const Rgb c = PhotoPixel(x % kPhotoPeriod, r);
            if (format == kInputRgb32)
                bytes.push_back(0);
            bytes.insert(bytes.end(), c.begin(), c.end());
        }
        break;
    }
    return row;
}

} // namespace qx::halftone::test
