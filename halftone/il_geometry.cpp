/*
 * Turns a configuration's list of ink planes into the factors by which each input pixel and row is
 * enlarged, or refuses the configuration. ILValidatePlanes checks the levels of each plane, notes
 * which plane carries which ink, and lets Build fill a local Geometry according to the plane
 * count. The world is written only after the print mode has accepted that result, so a refusal
 * leaves its geometry and ink list as they were. ILRoutinesServePlanes reads the stored geometry
 * together with the world's method, so both must be set before it is called.
 */
#include "halftone/il_geometry.h"

#include "engine/imaging/plat_system.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace {

struct PlaneFactors {
    bool valid;
    uint16_t x;
    uint16_t y;
};

bool ValidResolution(const ILPlaneDesc& plane)
{
    const uint16_t x = plane.xResolution;
    const uint16_t y = plane.yResolution;
    return (x == 300 && y == 300) || (x == 600 && y == 300) || (x == 600 && y == 600) || (x == 1200 && y == 600) ||
           (x == 1200 && y == 1200);
}

// Output dots per input pixel and output rows per input row; both whole and non-zero.
PlaneFactors CheckPlane(const ILPlaneDesc& plane, const ILConfiguration& c)
{
    // The zero tests must come before the divisions and remainders below.
    if (!ValidResolution(plane) || c.inputXResolution == 0 || c.inputYResolution == 0)
        return {false, 0, 0};
    const uint16_t x = plane.xResolution / c.inputXResolution;
    const uint16_t y = plane.yResolution / c.inputYResolution;
    // A 1200 x 600 plane over 600 x 600 input gives factors 2 and 1. A 300 plane over 600 input
    // gives quotient 0 and remainder 300, so it is invalid.
    const bool whole = plane.xResolution % c.inputXResolution == 0 && plane.yResolution % c.inputYResolution == 0;
    return {whole && x != 0 && y != 0, x, y};
}

bool RefusesNonSquare(uint32_t mode)
{
    switch (mode) {
    case 8: case 9: case 11: case 17: case 18: case 19: case 21: case 22:
        return true;
    default:
        return false;
    }
}

bool RefusesMultiLevel(uint32_t mode)
{
    return mode == 7 || mode == 10 || mode == 12;
}

// Scratch result of one validation. The inkIndex entry of an ink without a plane stays 0, which
// reads as plane 0 and not as absent.
struct Geometry {
    ILGeometry g{};
    uint16_t inkIndex[kMaxPlanes]{};
};

void SetBlack(Geometry& out, const ILPlaneDesc& k, PlaneFactors f)
{
    out.g.kLevels = k.levels;
    out.g.kXRes = k.xResolution;
    out.g.kYRes = k.yResolution;
    out.g.kNonSquare = k.xResolution != k.yResolution;
    out.g.kXFactor = f.x;
    out.g.kYFactor = f.y;
}

void SetColour(Geometry& out, const ILPlaneDesc& c, PlaneFactors f)
{
    out.g.cLevels = c.levels;
    out.g.cXRes = c.xResolution;
    out.g.cYRes = c.yResolution;
    out.g.cNonSquare = c.xResolution != c.yResolution;
    out.g.cXFactor = f.x;
    out.g.cYFactor = f.y;
}

// Cyan is the reference because SetColour takes the colour geometry from cyan's plane.
bool SameXResolution(const ILConfiguration& c, const uint16_t* index, std::initializer_list<int> slots)
{
    const uint16_t x = c.planes[index[kSlotC]].xResolution;
    return std::all_of(slots.begin(), slots.end(), [&](int slot) { return c.planes[index[slot]].xResolution == x; });
}

// Geometry by plane count; false for an invalid one. Six planes are refused: the colour
// conversion makes no light inks and no error rows exist for them.
bool Build(const ILConfiguration& c, Geometry& out)
{
    // Both lookups stay inside the plane list for any plane count, since an ink that was not found
    // has index 0. With a single plane both names refer to it, and the black-only case ignores the
    // cyan factors.
    const ILPlaneDesc& k = c.planes[out.inkIndex[kSlotK]];
    const ILPlaneDesc& cyan = c.planes[out.inkIndex[kSlotC]];
    const PlaneFactors kf = CheckPlane(k, c);
    const PlaneFactors cf = CheckPlane(cyan, c);
    switch (c.planeCount) {
    case 1:
        SetBlack(out, k, kf);
        out.g.planeSet = kPlaneSetK;
        out.g.kReplication = 1;
        return kf.valid;
    case 3:
        SetColour(out, cyan, cf);
        out.g.planeSet = kPlaneSetCMY;
        out.g.cReplication = 1;
        return cf.valid;
    case 4:
        SetBlack(out, k, kf);
        SetColour(out, cyan, cf);
        out.g.planeSet = kPlaneSetKCMY;
        out.g.kReplication = out.g.cReplication = 1;
        // Colour may be coarser than black but not finer: over 300 input, black at 600 and colour
        // at 300 give factors 2 and 1 and pass, while the reverse is refused.
        return kf.valid && cf.valid && SameXResolution(c, out.inkIndex, {kSlotM, kSlotY}) && cf.x <= kf.x &&
               cf.y <= kf.y;
    default:
        return false;
    }
}

bool ModeAllows(const ILConfiguration& c, const ILGeometry& g)
{
    const bool nonSquare = g.kNonSquare || g.cNonSquare;
    if (RefusesNonSquare(c.printMode) && nonSquare)
        return false;
    return !(RefusesMultiLevel(c.printMode) && (g.kLevels > 2 || g.cLevels > 2));
}

// The row routines write one bit plane for 2 levels, two for 3 or 4, three for 8; three
// bit planes exist only for square dots.
bool LevelsWritten(const ILPlaneDesc& plane)
{
    const uint16_t l = plane.levels;
    // Eight levels at 1200 x 600 are therefore refused, and 5 to 7 levels at any resolution.
    if (l == 8)
        return plane.xResolution == plane.yResolution;
    return l >= 2 && l <= 4;
}

// Whether the method's routine for a plane writes every bit plane the plane has.
bool MethodWrites(const ILWorld& world, uint16_t levels, bool square, bool black)
{
    switch (world.mode.method) {
    case kMethodDither: case kMethodDither7: case kMethodCluster:
        return levels <= 2 || (levels <= 4 && square);
    case kMethodModulated:
        // At fine colour the black routine is one-bit only.
        return !(black && world.geometry.cXRes >= 1200 && levels > 2 && levels < 8);
    default:
        return true;
    }
}

} // namespace

int ILValidatePlanes(ILWorld& world, const ILConfiguration& c)
{
    // The count is bounded here because the loop below stores plane numbers for lists of
    // kMaxPlanes entries.
    if (c.planes == nullptr || c.planeCount == 0 || c.planeCount > kMaxPlanes)
        return 0;
    Geometry out;
    for (uint16_t i = 0; i < c.planeCount; ++i) {
        if (!LevelsWritten(c.planes[i]))
            return 0;
        // An ink without a slot gives a negative number and is left out of the index.
        if (const int slot = InkSlotOf(c.planes[i].ink); slot >= 0)
            out.inkIndex[slot] = i;
    }
    if (!Build(c, out) || !ModeAllows(c, out.g))
        return 0;
    // Build sets the replication of the inks it accepts to 1, so their totals equal the plain
    // factors.
    out.g.kTotalXFactor = static_cast<uint16_t>(out.g.kReplication * out.g.kXFactor);
    out.g.cTotalXFactor = static_cast<uint16_t>(out.g.cReplication * out.g.cXFactor);
    out.g.processorClass = GetProcessorClass();
    world.geometry = out.g;
    std::copy(std::begin(out.inkIndex), std::end(out.inkIndex), world.inkIndex);
    return 1;
}

int ILRoutinesServePlanes(const ILWorld& world)
{
    const ILGeometry& g = world.geometry;
    const bool hasK = g.planeSet != kPlaneSetCMY;
    const bool hasColour = g.planeSet != kPlaneSetK;
    return (!hasK || MethodWrites(world, g.kLevels, !g.kNonSquare, true)) &&
           (!hasColour || MethodWrites(world, g.cLevels, !g.cNonSquare, false));
}
