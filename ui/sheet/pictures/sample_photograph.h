#pragma once
// The sample photograph of the colour sliders, made at compile time: a landscape (sky, sun,
// two hills, a field) 100 x 100 pixels, as a 256-colour DIB, its grey twin with the same
// pixels, and a 16-colour DIB with four shades of each part.
#include <algorithm>
#include <array>
#include <cstdint>

namespace qx::sheet {

inline constexpr int kPhotoSide = 100;

namespace detail {

struct Rgb {
    uint8_t r, g, b;
};

// The parts of the picture and their 64 shades each, darkest first.
enum Part { kSky, kSun, kHill, kField };

constexpr Rgb Blend(Rgb from, Rgb to, int shade)
{
    const auto mix = [shade](int a, int b) { return static_cast<uint8_t>(a + (b - a) * shade / 63); };
    return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)};
}

constexpr Rgb PartColour(int part, int shade)
{
    switch (part) {
    case kSky:
        return Blend({40, 80, 170}, {200, 225, 250}, shade);
    case kSun:
        return Blend({230, 110, 20}, {255, 250, 170}, shade);
    case kHill:
        return Blend({20, 70, 20}, {140, 210, 90}, shade);
    default:
        return Blend({90, 55, 25}, {210, 170, 90}, shade);
    }
}

// The part and shade (0..63) of a pixel, counted from the top row.
constexpr int Pixel(int x, int y)
{
    const int sunX = x - 72, sunY = y - 24;
    const int sun = sunX * sunX + sunY * sunY;
    const int hill = std::min(48 + (x - 28) * (x - 28) / 40, 56 + (x - 80) * (x - 80) / 36);
    if (y >= 84)
        return kField * 64 + (40 + (x * 7 + y * 13) % 24) - (y - 84);
    if (y >= hill)
        return kHill * 64 + std::max(0, 63 - (y - hill) * 3 - (x % 9 == 0 ? 6 : 0));
    if (sun <= 144)
        return kSun * 64 + 63 - sun * 63 / 144;
    return kSky * 64 + std::min(63, y * 63 / 60);
}

constexpr void Put32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

template <size_t N>
constexpr void PutHeader(std::array<uint8_t, N>& dib, int bits, int colours, int imageBytes)
{
    Put32(&dib[0], 40);
    Put32(&dib[4], kPhotoSide);
    Put32(&dib[8], kPhotoSide);
    Put32(&dib[12], 1u | (static_cast<uint32_t>(bits) << 16));
    Put32(&dib[20], static_cast<uint32_t>(imageBytes));
    Put32(&dib[32], static_cast<uint32_t>(colours));
}

template <size_t N>
constexpr void PutColour(std::array<uint8_t, N>& dib, int index, Rgb colour)
{
    dib[40 + 4 * index] = colour.b;
    dib[40 + 4 * index + 1] = colour.g;
    dib[40 + 4 * index + 2] = colour.r;
}

constexpr uint8_t Grey(Rgb c) { return static_cast<uint8_t>((c.r * 30 + c.g * 59 + c.b * 11) / 100); }

constexpr int kRow8 = kPhotoSide;
constexpr int kRow4 = (kPhotoSide / 2 + 3) / 4 * 4;

} // namespace detail

inline constexpr size_t kPhoto8Bytes = 40 + 256 * 4 + detail::kRow8 * kPhotoSide;
inline constexpr size_t kPhoto4Bytes = 40 + 16 * 4 + detail::kRow4 * kPhotoSide;

// 2787 in colour, or 2788 in grey.
constexpr std::array<uint8_t, kPhoto8Bytes> MakePhotograph(bool grey)
{
    using namespace detail;
    std::array<uint8_t, kPhoto8Bytes> dib{};
    PutHeader(dib, 8, 256, kRow8 * kPhotoSide);
    for (int i = 0; i < 256; ++i) {
        const Rgb colour = PartColour(i / 64, i % 64);
        const uint8_t g = Grey(colour);
        PutColour(dib, i, grey ? Rgb{g, g, g} : colour);
    }
    for (int y = 0; y < kPhotoSide; ++y)
        for (int x = 0; x < kPhotoSide; ++x)
            dib[40 + 1024 + (kPhotoSide - 1 - y) * kRow8 + x] = static_cast<uint8_t>(Pixel(x, y));
    return dib;
}

// 2789: four shades of each part.
constexpr std::array<uint8_t, kPhoto4Bytes> MakeSixteenColourPhotograph()
{
    using namespace detail;
    std::array<uint8_t, kPhoto4Bytes> dib{};
    PutHeader(dib, 4, 16, kRow4 * kPhotoSide);
    for (int i = 0; i < 16; ++i)
        PutColour(dib, i, PartColour(i / 4, (i % 4) * 16 + 8));
    for (int y = 0; y < kPhotoSide; ++y)
        for (int x = 0; x < kPhotoSide; ++x) {
            const int pixel = Pixel(x, y);
            const auto index = static_cast<uint8_t>(pixel / 64 * 4 + pixel % 64 / 16);
            uint8_t& byte = dib[40 + 64 + (kPhotoSide - 1 - y) * kRow4 + x / 2];
            byte = static_cast<uint8_t>(byte | (x % 2 == 0 ? index << 4 : index));
        }
    return dib;
}

} // namespace qx::sheet
