/*
 * Creates, checks and releases the per-device record, whose two magic words are set at allocation,
 * tested when a surface is traced back to its PDEV, and cleared at release.
 */
#include "kmd/km_pdev.h"

#include <new>

#include "kmd/km_writer.h"
#include "platform/gdi/xlate_obj.h"

bool KMIsValidPDEV(const KMPDEV* pdev)
{
    return pdev != nullptr && pdev->dwMagic == kKMPdevMagic && pdev->dwMagicEnd == kKMPdevMagic;
}

KMPDEV* KMPdevOf(const SURFOBJ* surface)
{
    if (surface == nullptr)
        return nullptr;
    auto* pdev = reinterpret_cast<KMPDEV*>(surface->dhpdev);
    return KMIsValidPDEV(pdev) ? pdev : nullptr;
}

KMPDEV* KMAllocPDEV()
{
    auto* pdev = new (std::nothrow) KMPDEV{};
    if (pdev != nullptr) {
        pdev->dwMagic = kKMPdevMagic;
        pdev->dwMagicEnd = kKMPdevMagic;
    }
    return pdev;
}

// The surface is deleted before the bits because it draws into them. Both pointers are then
// nulled, so a second call, such as KMFreePDEV after DrvDisableSurface, frees nothing twice.
void KMFreeBandSurface(KMPDEV* pdev)
{
    if (pdev->hsurfBand != nullptr) {
        EngDeleteSurface(pdev->hsurfBand);
        pdev->hsurfBand = nullptr;
    }
    delete[] pdev->band.pBits;
    pdev->band.pBits = nullptr;
}

void KMFreePDEV(KMPDEV* pdev)
{
    if (pdev == nullptr)
        return;
    if (pdev->hpal != nullptr)
        EngDeletePalette(pdev->hpal);
    KMFreeBandSurface(pdev);
    KMFreePacketBuffer(&pdev->packets);
    pdev->dwMagic = 0;
    pdev->dwMagicEnd = 0;
    delete pdev;
}
