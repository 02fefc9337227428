/*
 * Gives brushes numbers and turns them into the kind and value that drawing packets carry. When
 * KMGetBrushColor meets a brush that is neither solid nor realized, it asks the engine for a
 * realization, which leads back into DrvRealizeBrush. That hook stores the next number from the
 * device in the engine's brush memory and sends the brush's definition. Later uses read the stored
 * number and send nothing more.
 */
#include "kmd/km_brush.h"

#include <cstring>

#include "kmd/km_draw_frame.h"
#include "kmd/km_hooks.h"

namespace {

bool IsSolid(const BRUSHOBJ* brush)
{
    return brush->iSolidColor != kNotSolidColor;
}

// A mask surface without accessible bits counts as no mask.
bool HasBits(const SURFOBJ* surface)
{
    return surface != nullptr && surface->pvBits != nullptr && surface->cjBits != 0;
}

struct HatchColours {
    ULONG colour0;
    ULONG colour1;
};

// A hatch of a two-colour source takes its two colours; anything else is black on white.
HatchColours ColoursOf(XLATEOBJ* xlate)
{
    const HatchColours blackOnWhite{kKMBlack, kKMWhite};
    if (xlate == nullptr)
        return blackOnWhite;
    const bool indexed = (xlate->iSrcType & PAL_INDEXED) != 0;
    // Called with no buffer, the palette query returns just the number of entries.
    const ULONG count = indexed ? XLATEOBJ_cGetPalette(xlate, XO_SRCPALETTE, 0, nullptr) : xlate->cEntries;
    if (count != 2)
        return blackOnWhite;
    if (indexed) {
        ULONG entries[2] = {};
        if (XLATEOBJ_cGetPalette(xlate, XO_SRCPALETTE, 2, entries) < 2)
            return blackOnWhite;
        return {entries[0], entries[1]};
    }
    // Two entries may be declared without a table to read them from, which also falls back to
    // black on white.
    if (xlate->pulXlate == nullptr)
        return blackOnWhite;
    return {xlate->pulXlate[0], xlate->pulXlate[1]};
}

BOOL RealizeBrush(KMPDEV& pdev, BRUSHOBJ* brush, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate, ULONG hatch)
{
    if (KMJobStopped(&pdev))
        return TRUE;
    void* realization = BRUSHOBJ_pvAllocRbrush(brush, sizeof(DWORD));
    if (realization == nullptr) {
        return KMEndGroup(&pdev, KMReportError(&pdev, kKMMissingObject), FALSE);
    }
    // The number is used up and stored before the packet is written, and the packet does not carry
    // it. Numbers therefore follow the order of realizations.
    const DWORD number = pdev.iNextBrush++;
    std::memcpy(realization, &number, sizeof number);
    // Values below HS_DDI_MAX name a standard hatch; from there on the pattern surface defines the
    // brush and both colours are sent as zero.
    const bool patterned = hatch >= HS_DDI_MAX;
    const bool masked = HasBits(mask);
    const HatchColours colours = patterned ? HatchColours{0, 0} : ColoursOf(xlate);
    KM_REALIZEBRUSH_PACKET packet{KM_REALIZEBRUSH, hatch, colours.colour0, colours.colour1, masked ? 1u : 0u};
    // With pattern and mask the packet announces 2, the pattern then carries 1 and the mask 0.
    DWORD remaining = (patterned ? 1 : 0) + (masked ? 1 : 0);
    int32_t status = KMWritePacket(&pdev, &packet, sizeof packet, remaining, TRUE);
    if (status == 0 && patterned)
        status = pattern ? KMSendSurface(&pdev, pattern, xlate, --remaining)
                         : KMReportError(&pdev, kKMMissingObject);
    if (status == 0 && masked)
        status = KMSendSurface(&pdev, mask, nullptr, --remaining);
    return KMEndGroup(&pdev, status, FALSE);
}

} // namespace

DWORD KMSwapRedBlue(ULONG colour)
{
    // 0x112233 becomes 0x332211; the top byte is dropped.
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

KMBrushColor KMGetBrushColor(BRUSHOBJ* brush)
{
    if (brush == nullptr)
        return {kKMBrushNone, 0};
    if (IsSolid(brush))
        return {kKMBrushSolid, KMSwapRedBlue(brush->iSolidColor)};
    void* realization = brush->pvRbrush ? brush->pvRbrush : BRUSHOBJ_pvGetRbrush(brush);
    if (realization == nullptr)
        return {kKMBrushNone, 0};
    DWORD number = 0;
    std::memcpy(&number, realization, sizeof number);
    return {kKMBrushRealized, number};
}

BOOL DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                     ULONG hatch)
{
    if (brush == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // An already realized brush must not take a second number.
    if (IsSolid(brush) || brush->pvRbrush != nullptr)
        return TRUE;
    KMPDEV* pdev = KMPdevOf(target);
    if (pdev == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return KMDrawGuarded(pdev, FALSE, [&] { return RealizeBrush(*pdev, brush, pattern, mask, xlate, hatch); });
}
