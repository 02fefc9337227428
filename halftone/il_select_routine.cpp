/*
 * Picks the row routine that halftones one ink plane. HTSelectRowRoutine asks Choose for the
 * routine that the method, ink, levels, dot shape and resolution call for, then lets HasTables
 * veto it, so a plane ends with either a routine that passed the check or null.
 * HTPartnerWritesPlane runs the same Choose on a bare plane description, which keeps its answer in
 * step with the real selection. Nothing is stored here between calls; the world must already hold
 * its method, processor class and resolutions.
 */
#include "halftone/il_planes.h"

#include "engine/imaging/plat_system.h"
#include "halftone/ht_routines.h"

namespace {

enum class Ink { K, C, LightC, M, LightM, Y, Other };

Ink InkOf(uint32_t ink)
{
    switch (ink) {
    case kInkBlack:
        return Ink::K;
    case kInkCyan:
        return Ink::C;
    case kInkLightCyan:
        return Ink::LightC;
    case kInkMagenta:
        return Ink::M;
    case kInkLightMagenta:
        return Ink::LightM;
    case kInkYellow:
        return Ink::Y;
    default:
        return Ink::Other;
    }
}

bool IsMagenta(Ink ink)
{
    return ink == Ink::M || ink == Ink::LightM;
}

ILRowRoutine Dither(const ILWorld& world, const ILPlaneState& p)
{
    // The MMX routine is considered only for one-bit square dots; more levels go to the multi
    // routine on every processor.
    if (p.levels > 2)
        return HTRowDitherMulti;
    return world.geometry.processorClass == kProcessorClassMMX && p.square ? HTRowDitherMMX : HTRowDither;
}

ILRowRoutine Noise(uint16_t levels)
{
    return levels >= 8 ? HTRowDiffuseMulti8 : HTRowDiffuseMulti;
}

ILRowRoutine Anisotropic(const ILWorld& world)
{
    return world.geometry.kXRes == 1200 ? HTRowDiffuseAniso1200 : HTRowDiffuseAniso;
}

ILRowRoutine Diffuse(const ILPlaneState& p)
{
    // Non-square dots get HTRowDiffuseAniso even at a kXRes of 1200; only the paired methods go
    // through Anisotropic.
    if (p.levels <= 2)
        return p.square ? HTRowDiffuse : HTRowDiffuseAniso;
    return Noise(p.levels);
}

ILRowRoutine PairOf(uint16_t levels)
{
    return levels <= 2 ? HTRowDiffusePair : levels >= 8 ? HTRowDiffusePairMulti8 : HTRowDiffusePairMulti;
}

ILRowRoutine Paired(const ILWorld& world, const ILPlaneState& p, Ink ink)
{
    // Tested before the levels, so both magentas are left to the partner at any level count; black
    // and yellow fall through to the unpaired routines.
    if (IsMagenta(ink))
        return HTRowPartner;
    if (ink == Ink::C || ink == Ink::LightC)
        return PairOf(p.levels);
    if (p.levels <= 2)
        return p.square ? HTRowDiffuse : Anisotropic(world);
    return Noise(p.levels);
}

// Method 6: K by Floyd-Steinberg, the rest as method 5; on non-square one-bit planes the
// light inks get no routine.
ILRowRoutine PairedFS(const ILWorld& world, const ILPlaneState& p, Ink ink)
{
    const bool oneBitNonSquare = p.levels <= 2 && !p.square;
    if (oneBitNonSquare && (ink == Ink::LightC || ink == Ink::LightM))
        return nullptr;
    // One-bit black with non-square dots fails this test and takes an anisotropic routine through
    // Paired.
    if (ink == Ink::K && !oneBitNonSquare)
        return p.levels <= 2 ? HTRowDiffuseFS : HTRowDiffuseFSMulti;
    return Paired(world, p, ink);
}

ILRowRoutine Modulated(const ILWorld& world, const ILPlaneState& p, Ink ink)
{
    const uint16_t l = p.levels;
    const bool fine = world.geometry.cXRes >= 1200;
    if (IsMagenta(ink))
        return HTRowPartner;
    // This comes before the tests on fine, so yellow with 8 levels at a cXRes of 1200 gets
    // HTRowModulatedMulti8, not the partner it would get with 4.
    if (l >= 8)
        return ink == Ink::C || ink == Ink::LightC ? HTRowModulatedPairMulti8 : HTRowModulatedMulti8;
    const bool oneBit = l == 2;
    switch (ink) {
    case Ink::K:
        return oneBit || fine ? HTRowModulated : HTRowModulatedMulti;
    case Ink::Y:
        return fine ? HTRowPartner : oneBit ? HTRowModulated : HTRowModulatedMulti;
    case Ink::C:
        if (fine)
            return oneBit ? HTRowModulatedTriple : HTRowModulatedTripleMulti;
        return oneBit ? HTRowModulatedPair : HTRowModulatedPairMulti;
    default: // light cyan
        return oneBit ? HTRowModulatedPair : HTRowModulatedPairMulti;
    }
}

ILRowRoutine Choose(const ILWorld& world, const ILPlaneState& p)
{
    const Ink ink = InkOf(p.ink);
    if (ink == Ink::Other)
        return nullptr;
    switch (world.mode.method) {
    case kMethodDither: case kMethodDither7: case kMethodCluster:
        return Dither(world, p);
    case kMethodDiffuse:
        return Diffuse(p);
    case kMethodFloydSteinberg:
        return p.levels <= 2 ? HTRowDiffuseFS : HTRowDiffuseFSMulti;
    case kMethodPaired:
        return Paired(world, p, ink);
    case kMethodPairedFS:
        return PairedFS(world, p, ink);
    case kMethodModulated:
        return Modulated(world, p, ink);
    default:
        return nullptr;
    }
}

// Works by exclusion: a routine added later counts as using the record until it is listed here.
bool UsesRecord(ILRowRoutine r)
{
    return r != HTRowDither && r != HTRowDitherMMX && r != HTRowDitherMulti && r != HTRowDiffuseFS &&
           r != HTRowDiffuseFSMulti && r != HTRowPartner;
}

// A routine runs only with the tables it reads; a plane without them gets none.
bool HasTables(const ILPlaneState& p, ILRowRoutine r)
{
    if (r == HTRowDither || r == HTRowDitherMMX)
        return p.matrixRows[0] != nullptr;
    // The level table matters for 3 and 4 levels only; with 5 or more a null one is accepted.
    if (r == HTRowDitherMulti)
        return p.matrixRows[0] != nullptr && (p.levels > 4 || p.levelTable != nullptr);
    if (r == HTRowDiffuseFS || r == HTRowDiffuseFSMulti)
        return p.diffusionTable != nullptr && p.distanceRow != nullptr && p.errorRow != nullptr &&
               (p.square || p.matrixRows[0] != nullptr);
    // Of the routines Choose returns, only HTRowPartner is let through here; it is given no table
    // check of its own.
    if (!UsesRecord(r))
        return true;
    const bool modulated = p.weights != nullptr && p.thresholds != nullptr && p.mask != nullptr;
    const bool noise = p.diffusionTable != nullptr && (r != HTRowDiffuseAniso || p.matrixRows[0] != nullptr);
    return p.record != nullptr && p.errorRow != nullptr && (modulated || noise);
}

} // namespace

void HTSelectRowRoutine(const ILWorld& world, ILPlaneState& plane)
{
    const ILRowRoutine routine = Choose(world, plane);
    plane.routine = routine != nullptr && HasTables(plane, routine) ? routine : nullptr;
}

bool HTPartnerWritesPlane(const ILWorld& world, const ILPlaneDesc& plane)
{
    // Choose reads just these three plane fields, so no table need exist yet; a rule that reads
    // another field must have it filled in here too.
    ILPlaneState p{};
    p.ink = plane.ink;
    p.levels = plane.levels;
    p.square = plane.xResolution == plane.yResolution;
    return Choose(world, p) == HTRowPartner;
}
