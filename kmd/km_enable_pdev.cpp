// Enabling, completing, resetting and disabling the PDEV.
#include <algorithm>
#include <cstring>
#include <memory>

#include "kmd/km_default_devmode.h"
#include "kmd/km_device_info.h"
#include "kmd/km_guard.h"
#include "kmd/km_hooks.h"
#include "kmd/km_module.h"
#include "kmd/km_writer.h"

namespace {

// Lets every early return in EnablePdev, and an exception passing through it, free the half-built
// PDEV through KMFreePDEV.
struct PdevRelease {
    void operator()(KMPDEV* pdev) const { KMFreePDEV(pdev); }
};
using OwnedPdev = std::unique_ptr<KMPDEV, PdevRelease>;

// The engine's handle is the PDEV pointer itself, so it is checked before use. Callers must handle
// null, which stands for a handle that failed the check.
KMPDEV* PdevOf(DHPDEV dhpdev)
{
    auto* pdev = reinterpret_cast<KMPDEV*>(dhpdev);
    return KMIsValidPDEV(pdev) ? pdev : nullptr;
}

// A caller's record is taken only when it says it is whole and carries both signatures.
bool IsWholeJobRecord(const DEVMODEW* devmode)
{
    // The size test comes first because the signatures may be read only once the record is known
    // to reach its full length. A null devmode counts as not whole.
    if (devmode == nullptr || size_t{devmode->dmSize} + devmode->dmDriverExtra < kJobRecordSize)
        return false;
    const auto* record = reinterpret_cast<const PRIVDEVMODE*>(devmode);
    return record->pdmSignature == kPrivDevmodeSignature && record->pdmEndSignature == kPrivDevmodeSignature;
}

void LoadJobRecord(KMPDEV& pdev, const DEVMODEW* devmode, const WCHAR* logicalAddress)
{
    if (IsWholeJobRecord(devmode))
        std::memcpy(&pdev.devmode, devmode, kJobRecordSize);
    else
        KMDefaultDevmode(&pdev.devmode, logicalAddress, KMIsMetric(pdev.hPrinter));
    // Kept apart from the record because KMNextTile clears bits in the record's own mask as tiles
    // are done.
    pdev.dwPageTileMask = pdev.devmode.pdmTileMask;
}

DHPDEV EnablePdev(DEVMODEW* devmode, LPWSTR logicalAddress, ULONG patternCount, HSURF* patterns,
                  ULONG gdiInfoSize, GDIINFO* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HANDLE printer)
{
    OwnedPdev pdev(KMAllocPDEV());
    if (!pdev) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    pdev->hPrinter = printer;
    pdev->hModule = KMModuleHandle();
    if (pdev->hModule == nullptr)
        return nullptr;
    pdev->hpal = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    if (pdev->hpal == nullptr)
        return nullptr;
    // The record must be loaded before the two fill calls below, which take their answers from it.
    LoadJobRecord(*pdev, devmode, logicalAddress);
    // The driver supplies no pattern surfaces, so each slot is set to null instead of keeping what
    // the caller had there.
    std::fill_n(patterns, patternCount, nullptr);
    KMFillDevInfo(pdev.get(), devInfoSize, devInfo);
    KMFillGdiInfo(pdev.get(), gdiInfoSize, gdiInfo);
    if (!KMInitPacketBuffer(&pdev->packets))
        return nullptr;
    // Ownership passes to the engine with the handle. From here on only DrvDisablePDEV frees the
    // PDEV, so nothing that can fail may follow the release.
    return reinterpret_cast<DHPDEV>(pdev.release());
}

} // namespace

DHPDEV DrvEnablePDEV(DEVMODEW* devmode, LPWSTR logicalAddress, ULONG patternCount, HSURF* patterns,
                     ULONG gdiInfoSize, GDIINFO* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV /*hdev*/,
                     LPWSTR deviceName, HANDLE printer)
{
    // A null devmode is not an error: LoadJobRecord then builds the default record.
    if (logicalAddress == nullptr || patterns == nullptr || gdiInfo == nullptr || devInfo == nullptr ||
        deviceName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return KMGuarded<DHPDEV>(nullptr, [&] {
        return EnablePdev(devmode, logicalAddress, patternCount, patterns, gdiInfoSize, gdiInfo, devInfoSize,
                          devInfo, printer);
    });
}

void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev)
{
    KMPDEV* pdev = PdevOf(dhpdev);
    if (pdev == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    // DrvEnablePDEV ignores the engine handle it is given; this is where the PDEV gets it.
    pdev->hdev = hdev;
}

// The new PDEV continues the old one's job when a document is open, so that its
// DrvStartDoc restarts the same job with the new settings.
BOOL DrvResetPDEV(DHPDEV oldDhpdev, DHPDEV newDhpdev)
{
    KMPDEV* oldPdev = PdevOf(oldDhpdev);
    KMPDEV* newPdev = PdevOf(newDhpdev);
    if (oldPdev == nullptr || newPdev == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Brush numbering carries on from the old PDEV even when no document is open.
    newPdev->iNextBrush = oldPdev->iNextBrush;
    if ((oldPdev->flJob & kKMDocumentOpen) != 0) {
        // kKMMadeInDocument makes DrvStartDoc skip opening a new back-end job and use the handle
        // copied below. The flags are assigned, not merged, so an open page is not carried over.
        newPdev->flJob = kKMDocumentOpen | kKMMadeInDocument;
        newPdev->cPages = oldPdev->cPages;
        newPdev->hBackEndJob = oldPdev->hBackEndJob;
    }
    // Tile and pass progress starts from zero with the new settings, whether or not a document is
    // open.
    newPdev->cTilesDone = 0;
    newPdev->cPassCounter = 0;
    newPdev->bPosterDone = 0;
    newPdev->bSinglePass = 0;
    return TRUE;
}

void DrvDisablePDEV(DHPDEV dhpdev)
{
    KMPDEV* pdev = PdevOf(dhpdev);
    if (pdev == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    KMFreePDEV(pdev);
}
