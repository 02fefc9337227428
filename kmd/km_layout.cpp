/*
 * Turns the job record's layout words into tiles: how many there are, which comes next and where
 * each begins. KMTileLayout settles the layout first, and the other functions build on it, so an
 * invalid poster size never reaches the divisions in KMTileOrigin. Progress lives only in the
 * record's tile mask, where a set bit is a tile still to print; KMCurrentTile reads it and
 * KMNextTile clears it.
 */
#include "kmd/km_layout.h"

#include <bit>

namespace {

constexpr DWORD kTileBits = 0x01FFFFFF; // tiles 0 to 24

bool ValidPosterSize(WORD size)
{
    return size >= 1 && size <= kKMMaxPosterSize;
}

bool IsHalfPage(WORD layout)
{
    return layout == kLayoutFirstHalf || layout == kLayoutSecondHalf;
}

} // namespace

WORD KMTileLayout(const PRIVDEVMODE& devmode)
{
    if (devmode.pdmLayout == kLayoutPoster && !ValidPosterSize(devmode.pdmPosterSize))
        return kLayoutNormal;
    return devmode.pdmLayout;
}

WORD KMGeometryLayout(const PRIVDEVMODE& devmode)
{
    const WORD layout = KMTileLayout(devmode);
    if (layout == kLayoutNormal && (devmode.pdmFlags & kJobFlagLaidOutGeometry) != 0)
        return kLayoutFitToPaper;
    return layout;
}

bool KMIsTiledLayout(WORD layout)
{
    return layout == kLayoutPoster || IsHalfPage(layout);
}

WORD KMTileCount(const PRIVDEVMODE& devmode)
{
    const WORD layout = KMTileLayout(devmode);
    if (layout == kLayoutPoster)
        return static_cast<WORD>(devmode.pdmPosterSize * devmode.pdmPosterSize);
    return IsHalfPage(layout) ? 2 : 0;
}

WORD KMCurrentTile(const PRIVDEVMODE& devmode, WORD tileCount)
{
    const DWORD left = devmode.pdmTileMask & kTileBits;
    if (left == 0)
        return tileCount;
    const auto lowest = static_cast<WORD>(std::countr_zero(left));
    // A bit at or above the tile count stands for no tile, so it reads as finished.
    return lowest < tileCount ? lowest : tileCount;
}

void KMNextTile(PRIVDEVMODE& devmode)
{
    const DWORD left = devmode.pdmTileMask & kTileBits;
    // Isolates the lowest set bit and clears it: mask 0b0110 gives 0b0010 and leaves 0b0100. An
    // empty mask stays unchanged.
    devmode.pdmTileMask &= ~(left & (~left + 1));
}

POINTL KMTileOrigin(const PRIVDEVMODE& devmode, WORD tile)
{
    const LONG width = devmode.pdmLogPrintableWidth;
    const LONG height = devmode.pdmLogPrintableHeight;
    const WORD layout = KMTileLayout(devmode);
    if (layout == kLayoutPoster) {
        const LONG size = devmode.pdmPosterSize;
        // Tiles run row by row. With size 3 and a 3000 by 4200 area, tile 5 is column 2, row 1, at
        // (2000, 1400).
        return POINTL{(tile % size) * (width / size), (tile / size) * (height / size)};
    }
    if (!IsHalfPage(layout))
        return POINTL{0, 0};
    if (devmode.pdmTileAxis == 1)
        return POINTL{0, tile * height / 2};
    return POINTL{tile * width / 2, 0};
}
