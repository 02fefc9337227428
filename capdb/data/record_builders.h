#pragma once
// Short constructors that let the data files list rows the way the tables read.
#include <initializer_list>

#include "inc/capability_records.h"

namespace qx::capdata {

struct Margins {
    WORD left;
    WORD right;
    WORD top;
    WORD bottom;
};

inline constexpr WORD kRenderListScale = 10;

// Geometry in 1/2400 inch; rotations in degrees.
constexpr PAPERENTRY Paper(SHORT paperId, SHORT devModePaper, SHORT stringId, DWORD width, DWORD height,
                           Margins minimum, Margins margins, SHORT portrait, SHORT landscape)
{
    return PAPERENTRY{
        .sPaperId = paperId,
        .sDevModePaper = devModePaper,
        .sStringId = stringId,
        .format = {.dwWidth = width,
                   .dwHeight = height,
                   .wMinLeftMargin = minimum.left,
                   .wMinRightMargin = minimum.right,
                   .wMinTopMargin = minimum.top,
                   .wMinBottomMargin = minimum.bottom,
                   .wLeftMargin = margins.left,
                   .wRightMargin = margins.right,
                   .wTopMargin = margins.top,
                   .wBottomMargin = margins.bottom,
                   .sPortraitRotation = portrait,
                   .sLandscapeRotation = landscape},
        .wRenderListScale = kRenderListScale,
    };
}

// A bin row that ends the list, and fills the rows after it.
inline constexpr PAPERBINENTRY kEndOfBins = {.dwBinMask = 0x0000FFFF, .sDevModeBin = -1, .wStringId = 65535};

// Print-mode planes as the tables give them: plane code, resolution (x and y), format code.
struct Plane {
    DWORD code;
    WORD resolution;
    WORD format;
};

struct Resolution {
    WORD x;
    WORD y;
};

inline constexpr Resolution kNoColour = {0, 0};
inline constexpr DWORD kUnusedPlane = 8;

// A defined print mode: word D is 1, the plane count follows the planes, free slots are marked unused.
constexpr PrintMode DefinedMode(Resolution black, WORD blackPrimary, Resolution colour, WORD bandFormat, WORD wordC,
                                std::initializer_list<Plane> planes, DWORD flags)
{
    PrintMode mode{};
    mode.dwLeadingMagic = kCapLeadingMagic;
    mode.wBlackXRes = black.x;
    mode.wBlackYRes = black.y;
    mode.wBlackPrimary = blackPrimary;
    mode.wColourXRes = colour.x;
    mode.wColourYRes = colour.y;
    mode.wBandFormat = bandFormat;
    mode.wWordC = wordC;
    mode.wWordD = 1;
    mode.wPlaneCount = static_cast<WORD>(planes.size());
    size_t slot = 0;
    for (const Plane& plane : planes) {
        mode.planes[slot++] = {plane.code, plane.resolution, plane.resolution, plane.format};
    }
    for (; slot < kPrintModePlaneCount; ++slot) {
        mode.planes[slot] = {kUnusedPlane, 0, 0, 0};
    }
    mode.dwFlags = flags;
    mode.dwTrailingMagic = kCapTrailingMagic;
    return mode;
}

// A row no media and quality may use: everything zero but the magics.
constexpr PrintMode UndefinedMode()
{
    PrintMode mode{};
    mode.dwLeadingMagic = kCapLeadingMagic;
    mode.dwTrailingMagic = kCapTrailingMagic;
    return mode;
}

} // namespace qx::capdata
