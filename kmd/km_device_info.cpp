/*
 * Describes the device to the engine by filling GDIINFO and DEVINFO from the job record and fixed
 * capabilities. Both are built complete in a local structure and then copied out up to the size
 * the caller gave. KMFillGdiInfo first settles the resolution, which changes the job record held
 * in the device, and then derives page geometry and aspect from that record.
 */
#include "kmd/km_device_info.h"

#include <algorithm>
#include <cstring>

#include "kmd/km_layout.h"

namespace {

constexpr ULONG kGdiInfoVersion = 0x4008;
constexpr ULONG kNumColors = 1000;
constexpr LONG kMaxAspect = 1000;

template <class Record>
void CopyOut(const Record& record, ULONG size, Record* target)
{
    // A smaller caller buffer gets only the leading fields; in a larger one the bytes beyond the
    // structure stay untouched.
    std::memcpy(target, &record, std::min<size_t>(size, sizeof record));
}

// The engine's resolution words replace the job's when they are set and differ.
void SettleResolution(PRIVDEVMODE& devmode)
{
    // Zero means the engine set no resolution, so the job's own value stays.
    if (devmode.pdmGdiXRes != 0 && devmode.pdmGdiXRes != static_cast<WORD>(devmode.dm.dmPrintQuality))
        devmode.dm.dmPrintQuality = static_cast<SHORT>(devmode.pdmGdiXRes);
    if (devmode.pdmGdiYRes != 0 && devmode.pdmGdiYRes != static_cast<WORD>(devmode.dm.dmYResolution))
        devmode.dm.dmYResolution = static_cast<SHORT>(devmode.pdmGdiYRes);
}

void FillGeometry(const PRIVDEVMODE& devmode, GDIINFO& info)
{
    // The page and the resolution must come from the same choice: physical values for a normal
    // layout, logical ones for the others.
    const bool normal = KMGeometryLayout(devmode) == kLayoutNormal;
    const PAGEGEOMETRY page = normal ? PhysicalPageOf(devmode) : LogicalPageOf(devmode);
    info.ulHorzSize = page.wWidthMM;
    info.ulVertSize = page.wHeightMM;
    info.ulHorzRes = page.wPrintableWidth;
    info.ulVertRes = page.wPrintableHeight;
    info.ptlPhysOffset = POINTL{page.wOffsetX, page.wOffsetY};
    info.szlPhysSize = SIZEL{page.wPhysicalWidth, page.wPhysicalHeight};
    const WORD logX = normal ? devmode.pdmXRes : devmode.pdmLogXRes;
    const WORD logY = normal ? devmode.pdmYRes : devmode.pdmLogYRes;
    // Going through SHORT and LONG extends the sign, so 0xFFFF becomes 0xFFFFFFFF and not 65535.
    info.ulLogPixelsX = static_cast<ULONG>(static_cast<LONG>(static_cast<SHORT>(logX)));
    info.ulLogPixelsY = static_cast<ULONG>(static_cast<LONG>(static_cast<SHORT>(logY)));
}

void FillAspect(const PRIVDEVMODE& devmode, GDIINFO& info)
{
    LONG x = static_cast<SHORT>(devmode.pdmXRes);
    LONG y = static_cast<SHORT>(devmode.pdmYRes);
    if (x != 0 && y != 0) {
        // Both values are halved together to keep their ratio: 2400 by 1200 becomes 1200 by 600,
        // then 600 by 300. A zero in either skips this.
        while (x > kMaxAspect) {
            x /= 2;
            y /= 2;
        }
        while (y > kMaxAspect) {
            x /= 2;
            y /= 2;
        }
    }
    info.ulAspectX = static_cast<ULONG>(x);
    info.ulAspectY = static_cast<ULONG>(y);
    // Approximates the diagonal as x times the square root of 2 in integers: 600 gives 848. It
    // uses x alone, so it is a true diagonal only when x equals y.
    info.ulAspectXY = static_cast<ULONG>(x * 1414 / 1000);
    info.xStyleStep = 1;
    info.yStyleStep = 1;
    info.denStyleStep = x / 25;
}

void FillConstants(GDIINFO& info)
{
    info.ulVersion = kGdiInfoVersion;
    info.ulTechnology = DT_RASPRINTER;
    info.cBitsPixel = 24;
    info.cPlanes = 1;
    info.ulNumColors = kNumColors;
    info.ulPrimaryOrder = PRIMARY_ORDER_CBA;
    info.ulHTPatternSize = HT_PATSIZE_SUPERCELL_M;
    info.ulHTOutputFormat = HT_FORMAT_24BPP;
    info.flHTFlags = HT_FLAG_HAS_BLACK_DYE | HT_FLAG_OUTPUT_CMY;
}

} // namespace

void KMFillDevInfo(const KMPDEV* pdev, ULONG size, DEVINFO* devInfo)
{
    DEVINFO info{};
    info.flGraphicsCaps = GCAPS_HALFTONE;
    info.iDitherFormat = BMF_24BPP;
    info.hpalDefault = pdev->hpal;
    CopyOut(info, size, devInfo);
}

void KMFillGdiInfo(KMPDEV* pdev, ULONG size, GDIINFO* gdiInfo)
{
    GDIINFO info{};
    SettleResolution(pdev->devmode);
    FillGeometry(pdev->devmode, info);
    FillAspect(pdev->devmode, info);
    FillConstants(info);
    CopyOut(info, size, gdiInfo);
}
