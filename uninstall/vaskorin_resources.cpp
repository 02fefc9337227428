// The program's own resources: dialog 101 and icon 2000.
#include "platform/module/module.h"
#include "uninstall/uninstall_dialog.h"

#include <array>
#include <cstdint>

namespace vaskorin {
namespace {

constexpr char kDialog[] = R"(DIALOG 0 0 252 150
STYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
CAPTION "Delete Printer Drivers"
FONT 8 "MS Shell Dlg"
CONTROL "" 1005 static SS_LEFT 8 7 180 10
CONTROL "" 1000 listbox WS_TABSTOP|WS_VSCROLL|WS_BORDER|LBS_NOTIFY 8 19 180 54
CONTROL "" 1003 button BS_GROUPBOX 8 78 180 64
CONTROL "" 1001 static SS_LEFT 14 89 168 10
CONTROL "" 1002 listbox WS_VSCROLL|WS_BORDER|LBS_NOSEL 14 101 168 36
CONTROL "" 1004 button WS_TABSTOP|WS_GROUP|BS_DEFPUSHBUTTON 196 19 50 14
CONTROL "" 1 button WS_TABSTOP 196 37 50 14
CONTROL "" 1006 button WS_TABSTOP 196 55 50 14
)";

// The icon's picture: a printer with a red cross; '.' is transparent.
constexpr std::array<const char*, 32> kIconPicture = {
    "................................",
    "................................",
    "........##############..........",
    "........#wwwwwwwwwwww#..........",
    "........#wdddddddddww#..........",
    "........#wwwwwwwwwwww#..........",
    "........#wdddddddddww#..........",
    "........#wwwwwwwwwwww#..........",
    "........#wwwwwwwwwwww#..........",
    "..##########################....",
    "..#gggggggggggggggggggggggg#....",
    "..#ggggggggggggggggggggGGgg#....",
    "..#gggggggggggggggggggggggg#....",
    "..#gggggggggggggggggggggggg#....",
    "..#gggggggggggggggggggggggg#....",
    "..#gg####################gg#....",
    "..#dddddddddddddddddddddddd#....",
    "..#dddddddddddddddddddddddd#....",
    "..##########################....",
    ".......#wwwwwwwwwwww#...........",
    ".......#wdddddddddwwrr.......rr.",
    ".......#wwwwwwwwwwww#rr.....rr..",
    ".......#wdddddddddww#.rr...rr...",
    ".......#wwwwwwwwwwww#..rr.rr....",
    ".......##############...rrr.....",
    "........................rrr.....",
    ".......................rr.rr....",
    "......................rr...rr...",
    ".....................rr.....rr..",
    "....................rr.......rr.",
    "................................",
    "................................",
};

// Palette entries as blue, green, red, 0; magenta is the icon's transparent colour.
constexpr char kIconColours[] = ".#wdgGr";
// Runs parallel to kIconColours: the character at position i is drawn in entry i, so 'r' at
// position 6 is {0, 0, 220, 0}, red. Both have to be extended or reordered together.
constexpr uint8_t kPalette[][4] = {{255, 0, 255, 0},   {0, 0, 0, 0},       {255, 255, 255, 0}, {128, 128, 128, 0},
                                   {192, 192, 192, 0}, {0, 200, 0, 0},     {0, 0, 220, 0}};

constexpr int kSide = 32;
constexpr int kHeaderBytes = 40;
// A 4-bit image has 16 palette slots of 4 bytes; the seven colours fill the first ones and the
// rest stay zero.
constexpr int kPaletteBytes = 16 * 4;
// Two pixels share a byte, so a row takes 16 bytes. That is already a multiple of 4, as DIB rows
// must be, and needs no padding.
constexpr int kRowBytes = kSide / 2;
// 40 + 64 + 16 * 32 = 616 bytes.
constexpr int kIconBytes = kHeaderBytes + kPaletteBytes + kRowBytes * kSide;

// Writes the low byte first, as the DIB header requires: value 4 with size 2 becomes the bytes 4,
// 0.
constexpr void PutWord(std::array<uint8_t, kIconBytes>& bytes, int at, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// 'w' gives 2. A character outside the palette gives 0, the transparent entry, so a typo in the
// picture shows up as a hole.
constexpr uint8_t ColourIndex(char c)
{
    for (uint8_t i = 0; kIconColours[i]; ++i)
        if (kIconColours[i] == c)
            return i;
    return 0;
}

// A packed 4-bit bottom-up DIB of the picture.
constexpr std::array<uint8_t, kIconBytes> IconDib()
{
    // Zeroing matters for the header fields not set below: a compression of 0 means uncompressed,
    // and 0 colours used means the full 16-entry palette.
    std::array<uint8_t, kIconBytes> bytes {};
    PutWord(bytes, 0, kHeaderBytes, 4);
    PutWord(bytes, 4, kSide, 4);
    PutWord(bytes, 8, kSide, 4);
    PutWord(bytes, 12, 1, 2);
    PutWord(bytes, 14, 4, 2);
    for (size_t i = 0; i < std::size(kPalette); ++i)
        for (int b = 0; b < 4; ++b)
            bytes[kHeaderBytes + 4 * i + b] = kPalette[i][b];
    for (int row = 0; row < kSide; ++row) {
        const char* line = kIconPicture[kSide - 1 - row];
        // The left pixel goes into the high four bits: "#w" has indexes 1 and 2 and becomes 0x12.
        for (int x = 0; x < kSide; x += 2)
            bytes[kHeaderBytes + kPaletteBytes + row * kRowBytes + x / 2] =
                static_cast<uint8_t>(ColourIndex(line[x]) << 4 | ColourIndex(line[x + 1]));
    }
    return bytes;
}

// Being constexpr, the image is built at compile time, and an index outside the array would fail
// the build.
constexpr std::array<uint8_t, kIconBytes> kIcon = IconDib();

// Types 5 and 3 are the Win32 numbers for dialogs and icons. The entries point at kDialog and
// kIcon without copying, which works because both have static storage. The dialog's size includes
// its terminating zero.
const QxResourceEntry kEntries[] = {
    {{5, nullptr}, {kUninstallDialog, nullptr}, 0, reinterpret_cast<const unsigned char*>(kDialog), sizeof(kDialog)},
    {{3, nullptr}, {kProgramIcon, nullptr}, 0, kIcon.data(), kIconBytes},
};

const QxResourceTable kResources = {
    .entries = kEntries,
    .entryCount = std::size(kEntries),
    .strings = nullptr,
    .stringCount = 0,
};

} // namespace
} // namespace vaskorin

// kResources sits in an unnamed namespace, so this registration has to stay in the same file.
QX_MODULE_RESOURCES(vaskorin::kResources)
