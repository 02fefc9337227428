// The pointing hand (cursor 2502) that the settings sheet's clickable pictures show: a 32 x 32
// monochrome cursor with its group entry, made at compile time from the art below.
#include <array>
#include <cstdint>
#include <iterator>

#include "platform/module/module.h"
#include "platform/module/resource.h"

namespace {

constexpr uint16_t kHandCursor = 2502;
constexpr int kArtSide = 16;
constexpr int kSide = 32;
constexpr int kMaskBytes = kSide / 8 * kSide;

// 'k' black, 'w' white, '.' transparent; each character is 2 x 2 pixels.
constexpr const char* kHand[kArtSide] = {
    "....kk..........", "...kwwk.........", "...kwwk.........", "...kwwk.........",
    "...kwwkkk.......", "...kwwkwwkkk....", "...kwwkwwkwwkk..", "kk.kwwkwwkwwkwk.",
    "kwkkwwwwwwwwkwk.", "kwwkwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", "..kwwwwwwwwwwwk.",
    "...kwwwwwwwwwk..", "....kwwwwwwwwk..", ".....kwwwwwwk...", ".....kkkkkkkk...",
};

constexpr void Put16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

constexpr void Put32(uint8_t* at, uint32_t value)
{
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

constexpr size_t kCursorBytes = 4 + 40 + 8 + 2 * kMaskBytes;

constexpr std::array<uint8_t, kCursorBytes> MakeCursor()
{
    std::array<uint8_t, kCursorBytes> cursor{};
    Put16(&cursor[0], 9); // hot spot: the fingertip
    Put16(&cursor[2], 0);
    uint8_t* header = &cursor[4];
    Put32(header, 40);
    Put32(header + 4, kSide);
    Put32(header + 8, 2 * kSide); // the image above the mask
    Put32(header + 12, 1u | (1u << 16));
    Put32(header + 20, 2 * kMaskBytes);
    Put32(header + 32, 2);
    header[44] = header[45] = header[46] = 0xFF; // colour 1 white (colour 0 stays black)
    uint8_t* image = header + 48;
    uint8_t* mask = image + kMaskBytes;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const char c = kHand[y / 2][x / 2];
            const int at = (kSide - 1 - y) * (kSide / 8) + x / 8;
            const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
            if (c == 'w')
                image[at] |= bit;
            if (c == '.')
                mask[at] |= bit;
        }
    return cursor;
}

constexpr std::array<uint8_t, 20> MakeGroup()
{
    std::array<uint8_t, 20> group{};
    Put16(&group[2], 2); // cursors
    Put16(&group[4], 1);
    Put16(&group[6], kSide);
    Put16(&group[8], 2 * kSide);
    Put16(&group[10], 1);
    Put16(&group[12], 1);
    Put32(&group[14], kCursorBytes);
    Put16(&group[18], kHandCursor);
    return group;
}

constexpr auto kCursor = MakeCursor();
constexpr auto kGroup = MakeGroup();

const QxResourceEntry kCursors[] = {
    {{1, nullptr}, {kHandCursor, nullptr}, 0, kCursor.data(), static_cast<uint32_t>(kCursor.size())},
    {{12, nullptr}, {kHandCursor, nullptr}, 0, kGroup.data(), static_cast<uint32_t>(kGroup.size())},
};

constexpr QxResourceTable kCursorTable = {kCursors, std::size(kCursors), nullptr, 0};

} // namespace

QX_MODULE_RESOURCES(kCursorTable)
