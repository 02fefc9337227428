// The one banding surface the engine draws on: 1 bit per pixel, white, bottom-up.
#include <algorithm>
#include <new>

#include "kmd/km_guard.h"
#include "kmd/km_hooks.h"
#include "kmd/km_layout.h"
#include "kmd/km_pdev.h"

namespace {

constexpr FLONG kHookedCalls = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH |
                               HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS;
static_assert(kHookedCalls == 0x5FB);

constexpr BYTE kWhite = 0xFF;

struct BandExtent {
    LONG cx;
    LONG cy;
    LONG xResolution;
    LONG yResolution;
};

// The band covers the page, one poster tile or one half of the laid-out page, in the same
// geometry the engine was given.
BandExtent ExtentOf(const PRIVDEVMODE& devmode)
{
    const WORD layout = KMGeometryLayout(devmode);
    if (layout == kLayoutNormal)
        return {devmode.pdmPrintableWidth, devmode.pdmPrintableHeight,
                devmode.dm.dmPrintQuality, devmode.dm.dmYResolution};
    BandExtent extent{devmode.pdmLogPrintableWidth, devmode.pdmLogPrintableHeight,
                      devmode.pdmLogXRes, devmode.pdmLogYRes};
    // A poster size of 2 turns 4800 by 6600 into tiles of 2400 by 3300. pdmPosterSize must not be
    // 0 here.
    if (layout == kLayoutPoster) {
        extent.cx /= devmode.pdmPosterSize;
        extent.cy /= devmode.pdmPosterSize;
    } else if (KMIsTiledLayout(layout)) {
        // Axis 1 halves the height, any other value the width. The division rounds down, so 3301
        // gives 1650.
        if (devmode.pdmTileAxis == 1)
            extent.cy /= 2;
        else
            extent.cx /= 2;
    }
    return extent;
}

void KMComputeBandSize(KMBANDINFO& band, const BandExtent& extent)
{
    // This clears pBits as well, so the old bits must be freed before the call, as EnableSurface
    // does.
    band = KMBANDINFO{};
    band.cx = extent.cx;
    band.cy = extent.cy;
    band.cyStrip = extent.cy;
    band.xResolution = extent.xResolution;
    band.yResolution = extent.yResolution;
    band.cBitsPerPixel = 1;
    // Bits round up to whole bytes, and bytes to the multiple of 4 that bitmap scan lines need: a
    // width of 2550 gives 319, then 320. At 3300 lines that makes 1,056,000 bytes.
    band.cjStride = ((static_cast<DWORD>(extent.cx) + 7) / 8 + 3) & ~DWORD{3};
    band.cjSize = static_cast<DWORD>(extent.cy) * band.cjStride;
}

// Replaces whatever band surface the PDEV still has, then sizes and whitens a new buffer and wraps
// it in a bitmap. A failure part way leaves the bits and the bitmap in pdev, where the next
// KMFreeBandSurface, called from here, DrvDisableSurface or KMFreePDEV, releases them.
HSURF EnableSurface(KMPDEV& pdev)
{
    KMFreeBandSurface(&pdev);
    KMComputeBandSize(pdev.band, ExtentOf(pdev.devmode));
    pdev.band.pBits = new (std::nothrow) BYTE[pdev.band.cjSize];
    if (pdev.band.pBits == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::fill_n(pdev.band.pBits, pdev.band.cjSize, kWhite);
    const SIZEL size{pdev.band.cx, pdev.band.cy};
    // The bitmap is laid over pBits and has no pixel memory of its own, so the buffer has to
    // outlive it.
    HBITMAP bitmap =
        EngCreateBitmap(size, static_cast<LONG>(pdev.band.cjStride), BMF_1BPP, 0, pdev.band.pBits);
    pdev.hsurfBand = reinterpret_cast<HSURF>(bitmap);
    if (pdev.hsurfBand == nullptr || !EngAssociateSurface(pdev.hsurfBand, pdev.hdev, kHookedCalls)) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    EngMarkBandingSurface(pdev.hsurfBand);
    return pdev.hsurfBand;
}

} // namespace

// The surface returned still belongs to the PDEV, which keeps its handle in hsurfBand for the
// later release.
HSURF DrvEnableSurface(DHPDEV dhpdev)
{
    auto* pdev = reinterpret_cast<KMPDEV*>(dhpdev);
    if (!KMIsValidPDEV(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return KMGuarded<HSURF>(nullptr, [&] { return EnableSurface(*pdev); });
}

// Releases the band surface and its bits but keeps the PDEV, so the surface can be enabled again
// before KMFreePDEV.
void DrvDisableSurface(DHPDEV dhpdev)
{
    auto* pdev = reinterpret_cast<KMPDEV*>(dhpdev);
    if (!KMIsValidPDEV(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    KMFreeBandSurface(pdev);
}
