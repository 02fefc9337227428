// Tables that QX7 and QX5 hold alike: media, the common printer commands, hidden-menu
// switches, tray restrictions and the binary-resource directory.
#include "capdb/data/model_tables.h"

namespace qx::capdata {
namespace {

using namespace std::string_view_literals;

// Quality words: resolution code in the low byte; 0x100 not offered, 0x200 default quality,
// 0x400 banding, 0x800/0x2000/0x4000 page-scan kind, 0x100000..0x800000 page-scan extras.
constexpr MEDIAENTRY kMedia[] = {
    // media   string cooldot group  quality 0    quality 1    quality 2
    {0x0C00, 288, 0, 0, {0x00800C11, 0x00804611, 0x00804411}},
    {0x0001, 289, 10, 1, {0x00804611, 0x00800C11, 0x00000100}},
    {0x040D, 301, 16, 1, {0x00804611, 0x00800C11, 0x00000100}},
    {0xD00B, 299, 11, 2, {0x00801611, 0x00801411, 0x00000122}},
    {0x1104, 292, 5, 3, {0x00804411, 0x00804611, 0x00804411}},
    {0x1111, 305, 9, 3, {0x00804411, 0x00804611, 0x00804411}},
    {0x000C, 300, 15, 1, {0x00804411, 0x00800E11, 0x00000100}},
};

// Printer commands: \033 is ESC; other control bytes are written in hex.
constexpr EscapeSnippet kEscapes[] = {
    // Job and configuration blocks.
    {0, "@PJL ENTER LANGUAGE=PCL3GUI\n"sv},
    {1, "\033%-12345X"sv},
    {2, "\033*o5W\x04\x09\x00\x00\x00"sv},
    {3, "\033E"sv},
    {4, "@PJL EOJ\n"sv},
    {6, "\x0C"sv},
    {8, "\033E"sv},
    {9, "\033E"sv},
    // Page sizes.
    {10, "\033&l2a0L"sv},
    {11, "\033&l26a0L"sv},
    {12, "\033&l25a0L"sv},
    {13, "\033&l45a0L"sv},
    {14, "\033&l3a0L"sv},
    {15, "\033&l-81a0L"sv},
    {17, "\033&l1a0L"sv},
    {18, "\033&l90a0L"sv},
    {19, "\033&l92a0L"sv},
    {20, "\033&l74a0L"sv},
    {21, "\033&l75a0L"sv},
    {22, "\033&l73a0L"sv},
    {23, "\033&l71a0L"sv},
    {24, "\033&l110a0L"sv},
    {25, "\033&l110a0L\033*p108X"sv},
    {27, "\033&l101a0L"sv},
    {28, "\033&l6a0L"sv},
    // Paper sources.
    {29, "\033&l3H"sv},
    {30, "\033&l2H"sv},
    {31, "\033&l1H"sv},
    {32, "\033&l4H"sv},
    {33, "\033&l-1H"sv},
    {34, "\033&l7H"sv},
    {35, "\033&l5H"sv},
    {37, "\033&l-2H"sv},
    // Media types.
    {38, "\033&l0M"sv},
    {39, "\033&l2M"sv},
    {40, "\033&l3M"sv},
    {41, "\033&l4M"sv},
    {42, "\033&l3M"sv},
    {43, "\033&l9M"sv},
    {44, "\033&l10M"sv},
    {45, "\033&l6M"sv},
    {47, "\033&l0M"sv},
    {48, "\033&l2M"sv},
    {49, "\033&l2M"sv},
    {50, "\033&l4M"sv},
    {51, "\033&l3M"sv},
    {52, "\033&l2M"sv},
    {53, "\033&l2M\x00"sv},
    // Print qualities, raster start and end, render algorithms.
    {74, "\033*o-1M"sv},
    {75, "\033*o0M"sv},
    {76, "\033*o1M"sv},
    {77, "\033*r1A"sv},
    {78, "\033*rC"sv},
    {83, "\033*t11J"sv},
    {84, "\033*t3J"sv},
    // Configuration blocks.
    {86, "\033*o5W\x04\x0D\x00\x00\x00"sv},
    {88, "\033*o7W\x08\x09\x00\x00\x07\x01\x01"sv},
    {89, "\033*o7W\x08\x09\x00\x00\x07\x01\x00"sv},
    {91, "\033*o8W\x0B\x84\x00\x00\x01\x00\x00\x00"sv},
    {93, "\033*o5W\x0A\x05\x00\x00\x00"sv},
    {94, "\033*o5W\x0A\x01\x00\x00\x00"sv},
};

// Settings per system: 0xFF not offered; bit 0 the default, bit 4 a change needs a log-off.
constexpr HACKERMENUENTRY kHackerMenu[] = {
    // label  per-machine value    Win9x  WinNT
    {1300, u"JumboTechnology", 0x01, 0xFF},
    {1304, u"Rectangles", 0x01, 0xFF},
    {1301, u"ScaleHatch", 0x01, 0x01},
    {1306, u"ImageSharpening", 0x00, 0xFF},
    {1307, u"TreatBlack", 0x01, 0x01},
    {1319, u"OptimizeBest", 0x01, 0x01},
    {1305, u"UserModeText", 0xFF, 0x01},
    {1314, u"16BitExtTextOut", 0x01, 0xFF},
    {1322, u"ManDuplexBooklet", 0x01, 0xFF},
};

// A single row with bit 0x10: no restriction.
constexpr BYTE kNoRestriction = 0x10;
constexpr TRAYINFO kTrayPaperSizes[] = {{0, kNoRestriction}};
constexpr TRAYINFO kTrayPaperTypes[] = {{0x0C00, kNoRestriction}};

// No binary resources are listed.
constexpr BINARYRESENTRY kBinaryResources[] = {{0, 0}};

} // namespace

std::span<const MEDIAENTRY> SharedMediaRows()
{
    return kMedia;
}

std::span<const EscapeSnippet> SharedEscapes()
{
    return kEscapes;
}

std::span<const HACKERMENUENTRY> SharedHackerMenu()
{
    return kHackerMenu;
}

std::span<const TRAYINFO> SharedTrayPaperSizes()
{
    return kTrayPaperSizes;
}

std::span<const TRAYINFO> SharedTrayPaperTypes()
{
    return kTrayPaperTypes;
}

std::span<const BINARYRESENTRY> SharedBinaryResources()
{
    return kBinaryResources;
}

} // namespace qx::capdata
