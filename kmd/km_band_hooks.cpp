// Band hooks: where the engine draws each pass of a page, and how often. A normal page is
// drawn in two whole-page passes (one when the back end asks), a tiled page tile by tile.
#include "kmd/km_guard.h"
#include "kmd/km_hooks.h"
#include "kmd/km_job.h"
#include "kmd/km_layout.h"
#include "kmd/km_writer.h"

namespace {

constexpr POINTL kEndOfPage{-1, -1};

bool SendControl(KMPDEV& pdev, DWORD type, BOOL buffered)
{
    DWORD packet = type;
    return KMWritePacket(&pdev, &packet, sizeof packet, 0, buffered) == 0;
}

bool IsTiled(const KMPDEV& pdev)
{
    return KMIsTiledLayout(KMTileLayout(pdev.devmode));
}

WORD CurrentTile(const KMPDEV& pdev)
{
    return KMCurrentTile(pdev.devmode, KMTileCount(pdev.devmode));
}

// After the last tile of a tiled page, later pages are announced with KM_BANDINGMODE and
// the back end drops their drawing.
BOOL StartBanding(KMPDEV& pdev, POINTL& origin)
{
    origin = POINTL{0, 0};
    if (IsTiled(pdev)) {
        pdev.cTiles = KMTileCount(pdev.devmode);
        origin = KMTileOrigin(pdev.devmode, CurrentTile(pdev));
    }
    if (pdev.bPosterDone != 0) {
        pdev.dwBandState = kKMBandIdle;
        return SendControl(pdev, KM_BANDINGMODE, TRUE) ? TRUE : FALSE;
    }
    pdev.dwBandState = kKMBandStarting;
    if (!SendControl(pdev, KM_STARTBANDING, FALSE))
        return FALSE;
    pdev.dwBandState = pdev.bSinglePass != 0 ? kKMBandLastPass : kKMBandFirstPass;
    return TRUE;
}

// The first pass of a page or tile is done. From the second tile on, the pass counter
// alternates first and last passes.
void AfterFirstPass(KMPDEV& pdev, bool tiled, POINTL& origin)
{
    if (!tiled) {
        origin = POINTL{0, 0};
        pdev.dwBandState = kKMBandLastPass;
        return;
    }
    origin = KMTileOrigin(pdev.devmode, CurrentTile(pdev));
    if (pdev.bSinglePass != 0) {
        pdev.dwBandState = kKMBandLastPass;
        return;
    }
    if (pdev.cTilesDone > 0)
        ++pdev.cPassCounter;
    pdev.dwBandState = (pdev.cPassCounter % 2) != 0 ? kKMBandFirstPass : kKMBandLastPass;
}

// The last pass of a tile is done: the tile is printed, the page ends, and the loop runs
// once more to start the next tile.
bool AfterLastTilePass(KMPDEV& pdev, POINTL& origin)
{
    origin = KMTileOrigin(pdev.devmode, CurrentTile(pdev));
    pdev.dwBandState = kKMBandFirstPass;
    KMNextTile(pdev.devmode);
    ++pdev.cTilesDone;
    return KMSendPage(pdev) != FALSE;
}

// The last tile of a page is printed. A poster is made of one page: later pages are only
// announced. An oversize page split in halves may be followed by more, each split the same.
void EndTiledPage(KMPDEV& pdev)
{
    if (KMTileLayout(pdev.devmode) == kLayoutPoster) {
        pdev.bPosterDone = 1;
        return;
    }
    pdev.devmode.pdmTileMask = pdev.dwPageTileMask;
    pdev.cTilesDone = 0;
    pdev.cPassCounter = 0;
}

// A page whose end the back end refuses (its playback failed, its bytes could not be written)
// ends as a failed page: the engine must not take it for printed.
BOOL NextBand(KMPDEV& pdev, POINTL& origin)
{
    if ((pdev.flJob & kKMJobError) != 0) {
        origin = kEndOfPage;
        return FALSE;
    }
    const bool tiled = IsTiled(pdev);
    for (;;) {
        if (tiled && CurrentTile(pdev) == KMTileCount(pdev.devmode)) {
            origin = kEndOfPage;
            pdev.dwBandState = kKMBandIdle;
            EndTiledPage(pdev);
            return TRUE;
        }
        bool again = false;
        if (pdev.dwBandState == kKMBandFirstPass) {
            AfterFirstPass(pdev, tiled, origin);
        } else if (pdev.dwBandState == kKMBandLastPass && !tiled) {
            origin = kEndOfPage;
            pdev.dwBandState = kKMBandIdle;
            if (!KMSendPage(pdev))
                return FALSE;
        } else if (pdev.dwBandState == kKMBandLastPass) {
            if (!AfterLastTilePass(pdev, origin))
                return FALSE;
            again = true;
        } else {
            return FALSE;
        }
        if (!SendControl(pdev, KM_NEXTBAND, TRUE))
            return FALSE;
        if (!again)
            return TRUE;
    }
}

} // namespace

BOOL DrvStartBanding(SURFOBJ* surface, POINTL* origin)
{
    KMPDEV* pdev = KMPdevOf(surface);
    if (pdev == nullptr || origin == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        if (pdev != nullptr)
            pdev->flJob |= kKMJobError;
        return FALSE;
    }
    return KMGuardedSoFar<BOOL>(FALSE, [&](BOOL&) { return StartBanding(*pdev, *origin); });
}

BOOL DrvNextBand(SURFOBJ* surface, POINTL* origin)
{
    KMPDEV* pdev = KMPdevOf(surface);
    if (pdev == nullptr || origin == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        if (pdev != nullptr)
            pdev->flJob |= kKMJobError;
        return FALSE;
    }
    return KMGuarded<BOOL>(FALSE, [&] { return NextBand(*pdev, *origin); });
}
