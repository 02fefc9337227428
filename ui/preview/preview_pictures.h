#pragma once
// QELTASUM's own pictures: the row bitmaps of the summary panel (125 to 130) and the icon (123),
// as 4-bit device-independent bitmaps made at compile time from the character art below.
#include <array>
#include <cstdint>

#include "platform/module/resource.h"

namespace qx::preview {

inline constexpr int kArtSide = 16;
using Art = const char* const[kArtSide];

// 16 colours; '.' is the key colour RGB(128, 0, 0) of the bitmaps, '-' the transparent
// magenta of the icon.
inline constexpr char kArtColours[] = ".kwgsbnrycmGOY-o";
inline constexpr uint8_t kPalette[16][3] = {
    {128, 0, 0},   {0, 0, 0},     {255, 255, 255}, {128, 128, 128}, {192, 192, 192}, {0, 0, 255},
    {0, 0, 128},   {255, 0, 0},   {255, 255, 0},   {0, 255, 255},   {255, 0, 255},   {0, 128, 0},
    {128, 128, 0}, {255, 200, 0}, {255, 0, 255},   {255, 128, 64},
};

constexpr uint8_t ColourIndex(char c)
{
    for (uint8_t i = 0; i < 16; ++i)
        if (kArtColours[i] == c)
            return i;
    return 1;
}

template <int Scale>
constexpr auto PackDib(const Art& art)
{
    constexpr int side = kArtSide * Scale;
    constexpr int rowBytes = side / 2;
    std::array<unsigned char, 40 + 64 + rowBytes * side> dib{};
    const auto put32 = [&dib](int at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            dib[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    put32(0, 40);
    put32(4, side);
    put32(8, side); // bottom-up rows
    put32(12, 1 | (4 << 16));
    put32(20, rowBytes * side);
    put32(32, 16);
    for (int i = 0; i < 16; ++i) {
        dib[40 + 4 * i] = kPalette[i][2];
        dib[40 + 4 * i + 1] = kPalette[i][1];
        dib[40 + 4 * i + 2] = kPalette[i][0];
    }
    for (int y = 0; y < side; ++y) {
        const int row = 104 + (side - 1 - y) * rowBytes;
        for (int x = 0; x < side; ++x) {
            const uint8_t index = ColourIndex(art[y / Scale][x / Scale]);
            dib[row + x / 2] |= static_cast<unsigned char>(x % 2 == 0 ? index << 4 : index);
        }
    }
    return dib;
}

inline constexpr uint16_t kBitmapType = 2;
inline constexpr uint16_t kIconType = 3;

// The module resource entry that serves a packed picture under its type and id.
template <class Dib>
constexpr QxResourceEntry PictureEntry(uint16_t type, uint16_t id, const Dib& dib)
{
    return {{type, nullptr}, {id, nullptr}, 0, dib.data(), static_cast<uint32_t>(dib.size())};
}

} // namespace qx::preview
