#pragma once
// Layouts as the driver sees them: the page geometry handed to the engine, and the tiles of
// a poster or half-page page with their band origins.
#include "inc/privdevmode.h"

inline constexpr WORD kKMMaxPosterSize = 5;

// The layout whose tiles the driver prints: the layout word, except that a poster whose
// size is outside 1..5 is printed as a normal page.
WORD KMTileLayout(const PRIVDEVMODE& devmode);

// The layout whose geometry the engine and the surface get: the tile layout, with job flag
// 0x0002 asking for the laid-out geometry of a normal page.
WORD KMGeometryLayout(const PRIVDEVMODE& devmode);

// Poster and the two half-page layouts.
bool KMIsTiledLayout(WORD layout);

// Tiles of a tiled layout: poster size squared, or 2.
WORD KMTileCount(const PRIVDEVMODE& devmode);

// The lowest tile still to print (a set bit of the tile mask below the tile count), or the
// tile count when none is left.
WORD KMCurrentTile(const PRIVDEVMODE& devmode, WORD tileCount);

// Marks the lowest tile still to print as printed.
void KMNextTile(PRIVDEVMODE& devmode);

// The band origin of tile t; (0, 0) for layouts without tiles.
POINTL KMTileOrigin(const PRIVDEVMODE& devmode, WORD tile);
