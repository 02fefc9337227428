/*
 * Turns character pictures into finished DIB icons at compile time and holds the text of the
 * dialog they belong to. ColourOf gives the colour of one character, PutLittleEndian writes the
 * header fields, and PackIcon joins the two into bytes that need no work at run time. The template
 * is separate from the icons: its owner-drawn controls carry no picture, so the code behind the
 * dialog has to paint them. The picture size, the header fields and the byte count depend on each
 * other and have to change together.
 */
#pragma once
// The print preview's dialog template and icons. Icons are drawn here as 16 × 16 character
// pictures, doubled into 32 × 32 packed 24-bit DIBs when the library is compiled; magenta is
// transparent.
#include <array>
#include <cstddef>
#include <cstdint>

namespace print_preview {

// Both the number of rows and the number of characters in a row.
inline constexpr int kArtSide = 16;
// Has to stay twice kArtSide, because PackIcon halves each pixel coordinate to find its character.
inline constexpr int kIconSide = 32;
// A 40-byte header and 32 * 32 pixels of 3 bytes make 3112 bytes. A row takes 96 bytes, already a
// multiple of four, so the DIB needs no row padding; another side length might.
inline constexpr size_t kIconBytes = 40 + size_t{kIconSide} * kIconSide * 3;
using IconArt = const char* const[kArtSide];

// Returns red, green, blue in that order; PackIcon reverses it for the DIB.
constexpr std::array<uint8_t, 3> ColourOf(char c)
{
    switch (c) {
    case '#': return {0, 0, 0};
    case 'w': return {255, 255, 255};
    case 'o': return {128, 128, 128};
    case 'r': return {220, 0, 0};
    case 'g': return {0, 160, 0};
    case 'b': return {0, 80, 200};
    case 'y': return {240, 200, 0};
    // Covers '.' and also any character not listed, so a mistyped letter in the art becomes a
    // transparent spot and not a compile error.
    default: return {255, 0, 255};
    }
}

// Writes the lowest byte first whatever the host's byte order: 3072 in four bytes becomes 00 0C 00
// 00.
constexpr void PutLittleEndian(std::array<uint8_t, kIconBytes>& out, size_t at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Fills a BITMAPINFOHEADER by byte offset and then the pixels. There is no colour table, since
// 24-bit pixels carry their own colour.
constexpr std::array<uint8_t, kIconBytes> PackIcon(IconArt& art)
{
    // The zero fill supplies the fields not written below, among them the compression at offset
    // 16, where 0 means uncompressed.
    std::array<uint8_t, kIconBytes> out{};
    PutLittleEndian(out, 0, 40, 4);
    PutLittleEndian(out, 4, kIconSide, 4);
    // A positive height means the rows are stored bottom-up, which the offset in the loop relies
    // on.
    PutLittleEndian(out, 8, kIconSide, 4);
    PutLittleEndian(out, 12, 1, 2);
    PutLittleEndian(out, 14, 24, 2);
    PutLittleEndian(out, 20, kIconSide * kIconSide * 3, 4);
    for (int y = 0; y < kIconSide; ++y)
        for (int x = 0; x < kIconSide; ++x) {
            // Halving both coordinates makes each character a 2 x 2 block: pixels (10, 4), (11,
            // 4), (10, 5) and (11, 5) all come from row 2, column 5.
            const auto rgb = ColourOf(art[y / 2][x / 2]);
            // Flips the rows: the top left pixel lands at 40 + 31 * 32 * 3 = 3016, and the bottom
            // row starts at 40, right after the header.
            const size_t at = 40 + (size_t(kIconSide - 1 - y) * kIconSide + x) * 3;
            // DIB pixels are stored blue, green, red.
            out[at] = rgb[2], out[at + 1] = rgb[1], out[at + 2] = rgb[0];
        }
    return out;
}

// Each picture needs 16 strings of 16 characters. A missing string leaves a null pointer, which
// stops the packing at compile time, but a string one character short reads its terminating null
// and gets a transparent last column.
inline constexpr IconArt kZoomIn = {
    "................", "....######......", "...#wwwwww#.....", "..#wwwbbwww#....", "..#wwwbbwww#....",
    "..#wbbbbbbw#....", "..#wbbbbbbw#....", "..#wwwbbwww#....", "..#wwwbbwww#....", "...#wwwwww#.....",
    "....######o.....", "..........ooo...", "...........ooo..", "............ooo.", ".............oo.",
    "................"};
inline constexpr IconArt kZoomOut = {
    "................", "....######......", "...#wwwwww#.....", "..#wwwwwwww#....", "..#wwwwwwww#....",
    "..#wbbbbbbw#....", "..#wbbbbbbw#....", "..#wwwwwwww#....", "..#wwwwwwww#....", "...#wwwwww#.....",
    "....######o.....", "..........ooo...", "...........ooo..", "............ooo.", ".............oo.",
    "................"};
inline constexpr IconArt kSkipSheet = {
    "................", "..##########....", "..#wwwwwwww#....", "..#wrrwwrrw#....", "..#wwrrrrww#....",
    "..#wwwrrwww#....", "..#wwrrrrww#....", "..#wrrwwrrw#....", "..#wwwwwwww#....", "..#woooooow#....",
    "..#wwwwwwww#....", "..#woooooow#....", "..#wwwwwwww#....", "..##########....", "................",
    "................"};
inline constexpr IconArt kPrintSheet = {
    "................", "..##########....", "..#wwwwwwww#....", "..#wwwwwwgg#....", "..#wwwwwggw#....",
    "..#ggwwggww#....", "..#wgggggww#....", "..#wwgggwww#....", "..#wwwgwwww#....", "..#woooooow#....",
    "..#wwwwwwww#....", "..#woooooow#....", "..#wwwwwwww#....", "..##########....", "................",
    "................"};
// The background is transparent, so whatever lies beneath can show between the strokes, unlike the
// two sheet pictures, whose pages are filled.
inline constexpr IconArt kExcluded = {
    "................", ".rr..........rr.", ".rrr........rrr.", "..rrr......rrr..", "...rrr....rrr...",
    "....rrr..rrr....", ".....rrrrrr.....", "......rrrr......", "......rrrr......", ".....rrrrrr.....",
    "....rrr..rrr....", "...rrr....rrr...", "..rrr......rrr..", ".rrr........rrr.", ".rr..........rr.",
    "................"};
inline constexpr IconArt kNotReady = {
    "................", "...##########...", "...#yyyyyyyy#...", "....#yyyyyy#....", ".....#yyyy#.....",
    "......#yy#......", ".......##.......", ".......##.......", "......#ww#......", ".....#wwww#.....",
    "....#wwyyww#....", "...#wwyyyyww#...", "...#yyyyyyyy#...", "...##########...", "................",
    "................"};

// The packed bytes have static storage, so a resource entry can keep their address without copying
// them.
inline constexpr auto kZoomInIcon = PackIcon(kZoomIn);
inline constexpr auto kZoomOutIcon = PackIcon(kZoomOut);
inline constexpr auto kSkipSheetIcon = PackIcon(kSkipSheet);
inline constexpr auto kPrintSheetIcon = PackIcon(kPrintSheet);
inline constexpr auto kExcludedIcon = PackIcon(kExcluded);
inline constexpr auto kNotReadyIcon = PackIcon(kNotReady);

// Each control's id carries its anchor flags in its low six bits; the strip comes before its
// thumbnails and its scroll bar. The sheet number and the document name grow down with the
// dialog: they come first, so the large view and the strip are drawn over what they cover.
inline constexpr char kTemplate[] = R"(DIALOG 0 0 330 250
STYLE WS_POPUP|WS_CAPTION|WS_SYSMENU
CAPTION "Print Preview"
FONT 8 "MS Shell Dlg"
CONTROL "" 333 static SS_LEFT 248 10 32 10
CONTROL "" 398 static SS_LEFT 282 10 40 10
CONTROL "" 1088 static SS_OWNERDRAW 8 8 72 194
CONTROL "" 1600 static SS_OWNERDRAW 10 12 34 34
CONTROL "" 1856 static SS_OWNERDRAW 44 12 34 34
CONTROL "" 2112 static SS_OWNERDRAW 10 50 34 34
CONTROL "" 2368 static SS_OWNERDRAW 44 50 34 34
CONTROL "" 2624 static SS_OWNERDRAW 10 88 34 34
CONTROL "" 2880 static SS_OWNERDRAW 44 88 34 34
CONTROL "" 3136 static SS_OWNERDRAW 10 126 34 34
CONTROL "" 3392 static SS_OWNERDRAW 44 126 34 34
CONTROL "" 3648 static SS_OWNERDRAW 10 164 34 34
CONTROL "" 3904 static SS_OWNERDRAW 44 164 34 34
CONTROL "" 1360 scrollbar SBS_VERT 82 8 9 194
CONTROL "" 628 button BS_OWNERDRAW 98 6 20 18
CONTROL "" 884 button BS_OWNERDRAW 120 6 20 18
CONTROL "" 692 button BS_OWNERDRAW 148 6 20 18
CONTROL "" 948 button BS_OWNERDRAW 170 6 20 18
CONTROL "" 1166 static SS_OWNERDRAW 98 28 164 174
CONTROL "" 1081 static SS_OWNERDRAW 8 206 84 14
CONTROL "" 1850 static SS_LEFT 98 206 164 10
CONTROL "" 2106 static SS_OWNERDRAW 98 218 164 8
CONTROL "&Keep showing the preview" 1323 button WS_TABSTOP|BS_AUTOCHECKBOX 8 224 84 10
CONTROL "Show every &copy" 1579 button WS_TABSTOP|BS_AUTOCHECKBOX 8 236 84 10
CONTROL "&Print" 314 button WS_TABSTOP|BS_DEFPUSHBUTTON 268 196 54 14
CONTROL "Cancel" 570 button WS_TABSTOP 268 213 54 14
CONTROL "&Help" 826 button WS_TABSTOP 268 230 54 14
CONTROL "" 1718 static SS_LEFT|WS_BORDER|HIDDEN 0 0 40 10
CONTROL "" 1438 static SS_LEFT|HIDDEN 0 0 1 1
)";

} // namespace print_preview
