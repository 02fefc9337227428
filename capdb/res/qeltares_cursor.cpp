// The cursors of the resource library, 32 x 32 monochrome with their group entries, made at
// compile time from the art below: the pointing hand (2502) of the settings sheet's clickable
// pictures, and the print preview's zoom-in (2500) and zoom-out (2501) magnifiers.
#include <array>
#include <cstdint>
#include <iterator>

#include "platform/module/module.h"
#include "platform/module/resource.h"

namespace {

constexpr uint16_t kZoomInCursor = 2500;
constexpr uint16_t kZoomOutCursor = 2501;
constexpr uint16_t kHandCursor = 2502;
constexpr int kArtSide = 16;
constexpr int kSide = 32;
// One bit per pixel: 4 bytes a row times 32 rows is 128 bytes. The 4-byte row already meets the
// DIB's alignment.
constexpr int kMaskBytes = kSide / 8 * kSide;

// 'k' black, 'w' white, '.' transparent; each character is 2 x 2 pixels.
using Art = const char* const[kArtSide];

// The fingertip is at columns 4 and 5 of the top row, which become pixels 8 to 11; the hot spot
// below has to follow if the art moves.
constexpr Art kHand = {
    "....kk..........", "...kwwk.........", "...kwwk.........", "...kwwk.........",
    "...kwwkkk.......", "...kwwkwwkkk....", "...kwwkwwkwwkk..", "kk.kwwkwwkwwkwk.",
    "kwkkwwwwwwwwkwk.", "kwwkwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", "..kwwwwwwwwwwwk.",
    "...kwwwwwwwwwk..", "....kwwwwwwwwk..", ".....kwwwwwwk...", ".....kkkkkkkk...",
};

constexpr Art kMagnifierPlus = {
    "...kkkkk........", "..kwwwwwk.......", ".kwwwkwwwk......", "kwwwwkwwwwk.....",
    "kwwwwkwwwwk.....", "kwkkkkkkkwk.....", "kwwwwkwwwwk.....", "kwwwwkwwwwk.....",
    ".kwwwkwwwk......", "..kwwwwwkkk.....", "...kkkkkkwkk....", ".........kwkk...",
    "..........kwkk..", "...........kwkk.", "............kkk.", "................",
};

constexpr Art kMagnifierMinus = {
    "...kkkkk........", "..kwwwwwk.......", ".kwwwwwwwk......", "kwwwwwwwwwk.....",
    "kwwwwwwwwwk.....", "kwkkkkkkkwk.....", "kwwwwwwwwwk.....", "kwwwwwwwwwk.....",
    ".kwwwwwwwk......", "..kwwwwwkkk.....", "...kkkkkkwkk....", ".........kwkk...",
    "..........kwkk..", "...........kwkk.", "............kkk.", "................",
};

// Keeps the low 16 bits and drops the rest, which Put32 relies on when it passes the whole value
// for the lower half.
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

// Hot spot, header, two palette entries, then image and mask: 4 + 40 + 8 + 2 * 128 = 308 bytes.
constexpr size_t kCursorBytes = 4 + 40 + 8 + 2 * kMaskBytes;

// Builds a cursor resource, which differs from an icon in that the hot spot comes before the
// header. The hot spot is in pixels, so it is twice the position in the art.
constexpr std::array<uint8_t, kCursorBytes> MakeCursor(const Art& art, POINT hotSpot)
{
    std::array<uint8_t, kCursorBytes> cursor{};
    Put16(&cursor[0], static_cast<uint32_t>(hotSpot.x));
    Put16(&cursor[2], static_cast<uint32_t>(hotSpot.y));
    uint8_t* header = &cursor[4];
    Put32(header, 40);
    Put32(header + 4, kSide);
    Put32(header + 8, 2 * kSide); // the image above the mask
    // Planes and bits per pixel are two 16-bit fields, both 1, written as one 32-bit value.
    Put32(header + 12, 1u | (1u << 16));
    Put32(header + 20, 2 * kMaskBytes);
    Put32(header + 32, 2);
    header[44] = header[45] = header[46] = 0xFF; // colour 1 white (colour 0 stays black)
    uint8_t* image = header + 48;
    uint8_t* mask = image + kMaskBytes;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const char c = art[y / 2][x / 2];
            // Rows are stored bottom-up and the leftmost pixel is the highest bit. Pixel (9, 0) is
            // in byte 31 * 4 + 1 = 125, under bit 0x40.
            const int at = (kSide - 1 - y) * (kSide / 8) + x / 8;
            const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
            // The two bits together choose the result: image 1 with mask 0 is white, both 0 is
            // black, and image 0 with mask 1 leaves the screen as it is. Black therefore needs no
            // code of its own.
            if (c == 'w')
                image[at] |= bit;
            if (c == '.')
                mask[at] |= bit;
        }
    return cursor;
}

// A 6-byte directory header and one 14-byte entry. A program loads a cursor by its group, which
// then leads to the image.
constexpr std::array<uint8_t, 20> MakeGroup(uint16_t id)
{
    std::array<uint8_t, 20> group{};
    Put16(&group[2], 2); // cursors
    Put16(&group[4], 1);
    Put16(&group[6], kSide);
    // Doubled like the height in the cursor's own header, as it counts image and mask.
    Put16(&group[8], 2 * kSide);
    Put16(&group[10], 1);
    Put16(&group[12], 1);
    Put32(&group[14], kCursorBytes);
    // The id of the image resource to use. It equals the group's own id, which is no clash because
    // the two have different types.
    Put16(&group[18], id);
    return group;
}

constexpr auto kHandBits = MakeCursor(kHand, {9, 0}); // the fingertip
constexpr auto kPlusBits = MakeCursor(kMagnifierPlus, {10, 10}); // the middle of the lens
constexpr auto kMinusBits = MakeCursor(kMagnifierMinus, {10, 10});
constexpr auto kHandGroup = MakeGroup(kHandCursor);
constexpr auto kPlusGroup = MakeGroup(kZoomInCursor);
constexpr auto kMinusGroup = MakeGroup(kZoomOutCursor);

// Stores the address of the bytes and not a copy, so the array passed in has to live as long as
// the table.
template <size_t N>
constexpr QxResourceEntry Entry(uint16_t type, uint16_t id, const std::array<uint8_t, N>& bytes)
{
    return {{type, nullptr}, {id, nullptr}, 0, bytes.data(), static_cast<uint32_t>(N)};
}

// The standard resource types RT_CURSOR and, below, RT_GROUP_CURSOR.
constexpr uint16_t kCursorType = 1;
constexpr uint16_t kGroupCursorType = 12;

// Each cursor needs both rows; an image without its group cannot be found by the usual cursor
// load.
const QxResourceEntry kCursors[] = {
    Entry(kCursorType, kHandCursor, kHandBits),    Entry(kGroupCursorType, kHandCursor, kHandGroup),
    Entry(kCursorType, kZoomInCursor, kPlusBits),  Entry(kGroupCursorType, kZoomInCursor, kPlusGroup),
    Entry(kCursorType, kZoomOutCursor, kMinusBits), Entry(kGroupCursorType, kZoomOutCursor, kMinusGroup),
};

// The null and 0 at the end say that this table brings no strings.
constexpr QxResourceTable kCursorTable = {kCursors, std::size(kCursors), nullptr, 0};

} // namespace

QX_MODULE_RESOURCES(kCursorTable)
