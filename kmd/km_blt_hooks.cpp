// Bit-block transfers: the packet, then the clip, the mask and the source surface.
#include <cstring>

#include "kmd/km_brush.h"
#include "kmd/km_draw_frame.h"
#include "kmd/km_hooks.h"

namespace {

// Clip, mask and source, in that order, behind a main packet that announced them.
int32_t SendBltObjects(KMPDEV* pdev, CLIPOBJ* clip, SURFOBJ* mask, SURFOBJ* source, XLATEOBJ* xlate,
                       DWORD remaining)
{
    // Each object is sent with the number still to come after it. With all three present the main
    // packet carries 3, the clip 2, the mask 1 and the source 0. The first non-zero status stops
    // the rest.
    int32_t status = 0;
    if (KMClipPresent(clip))
        status = KMSendClip(pdev, clip, --remaining);
    // A mask goes without a colour translation; xlate belongs to the source alone.
    if (status == 0 && mask != nullptr)
        status = KMSendSurface(pdev, mask, nullptr, --remaining);
    if (status == 0 && source != nullptr)
        status = KMSendSurface(pdev, source, xlate, --remaining);
    return status;
}

// Must apply the same presence tests as SendBltObjects. If the two disagreed, the countdown would
// end above zero or wrap below it, as it is unsigned.
DWORD CountBltObjects(const CLIPOBJ* clip, const SURFOBJ* mask, const SURFOBJ* source)
{
    return KMPresentIf(KMClipPresent(clip)) + KMPresent(mask) + KMPresent(source);
}

// Sends one group: the main packet with flags and coordinates, then the objects those flags
// announce. Absent optional arguments are marked by a zero flag.
BOOL BitBlt(KMPDEV* pdev, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
            POINTL* sourceOrigin, POINTL* maskOrigin, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4)
{
    // A stopped job reports success to the engine and sends nothing.
    if (KMJobStopped(pdev))
        return TRUE;
    // Has to come before the main packet: an unrealized brush is realized inside this call and
    // sends a group of its own, which must not land in the middle of this one.
    const KMBrushColor colour = KMGetBrushColor(brush);
    // Checked again because realizing the brush may itself have written packets and stopped the
    // job.
    if (KMJobStopped(pdev))
        return TRUE;
    KM_BITBLT_PACKET packet{};
    packet.dwType = KM_BITBLT;
    packet.bSource = KMPresent(source);
    packet.bMask = KMPresent(mask);
    packet.bClip = KMPresentIf(KMClipPresent(clip));
    packet.bTarget = KMPresent(targetRect);
    packet.rclTarget = KMValueOr(targetRect);
    packet.bSourceOrigin = KMPresent(sourceOrigin);
    packet.ptlSource = KMValueOr(sourceOrigin);
    packet.bMaskOrigin = KMPresent(maskOrigin);
    packet.ptlMask = KMValueOr(maskOrigin);
    packet.dwBrushKind = colour.kind;
    packet.dwBrushValue = colour.value;
    packet.bBrushOrigin = KMPresent(brushOrigin);
    packet.ptlBrush = KMValueOr(brushOrigin);
    packet.rop4 = rop4;
    // Worked out before the main packet is written, since that packet already has to state how
    // many objects follow.
    const DWORD remaining = CountBltObjects(clip, mask, source);
    int32_t status = KMWritePacket(pdev, &packet, sizeof packet, remaining, TRUE);
    if (status == 0)
        status = SendBltObjects(pdev, clip, mask, source, xlate, remaining);
    // Reached with a failed status too, so the group is closed on every path that tried to write
    // the main packet.
    return KMEndGroup(pdev, status, FALSE);
}

// Follows the same sequence as BitBlt, but takes no brush, so nothing can be sent between the stop
// check and the main packet and one check is enough.
BOOL StretchBlt(KMPDEV* pdev, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                COLORADJUSTMENT* colorAdjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                POINTL* maskOrigin, ULONG mode)
{
    if (KMJobStopped(pdev))
        return TRUE;
    KM_STRETCHBLT_PACKET packet{};
    packet.dwType = KM_STRETCHBLT;
    packet.bSource = KMPresent(source);
    packet.bMask = KMPresent(mask);
    packet.bClip = KMPresentIf(KMClipPresent(clip));
    if (colorAdjustment != nullptr) {
        packet.bColorAdjustment = 1;
        // The size comes from the packet's array, so COLORADJUSTMENT must be at least that large.
        std::memcpy(packet.colorAdjustment, colorAdjustment, sizeof packet.colorAdjustment);
    }
    packet.bHalftoneOrigin = KMPresent(halftoneOrigin);
    packet.ptlHalftone = KMValueOr(halftoneOrigin);
    packet.bTarget = KMPresent(targetRect);
    packet.rclTarget = KMValueOr(targetRect);
    packet.bSourceRect = KMPresent(sourceRect);
    packet.rclSource = KMValueOr(sourceRect);
    packet.bMaskOrigin = KMPresent(maskOrigin);
    packet.ptlMask = KMValueOr(maskOrigin);
    packet.iMode = mode;
    const DWORD remaining = CountBltObjects(clip, mask, source);
    int32_t status = KMWritePacket(pdev, &packet, sizeof packet, remaining, TRUE);
    if (status == 0)
        status = SendBltObjects(pdev, clip, mask, source, xlate, remaining);
    return KMEndGroup(pdev, status, FALSE);
}

// A transfer without mask, brush or raster operation; only the clip and the source can follow the
// packet.
BOOL CopyBits(KMPDEV* pdev, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
              POINTL* sourceOrigin)
{
    // The source is required here, unlike in the other two transfers. This test precedes the stop
    // check, so a missing source is reported even when the job has already stopped.
    if (source == nullptr)
        return KMEndGroup(pdev, KMReportError(pdev, kKMMissingObject), FALSE);
    if (KMJobStopped(pdev))
        return TRUE;
    KM_COPYBITS_PACKET packet{};
    packet.dwType = KM_COPYBITS;
    packet.bClip = KMPresentIf(KMClipPresent(clip));
    packet.bTarget = KMPresent(targetRect);
    packet.rclTarget = KMValueOr(targetRect);
    packet.bSourceOrigin = KMPresent(sourceOrigin);
    packet.ptlSource = KMValueOr(sourceOrigin);
    // The null mask must match the one given to SendBltObjects below, or the count would be wrong.
    // A clipped copy announces 2 objects, an unclipped one 1.
    const DWORD remaining = CountBltObjects(clip, nullptr, source);
    int32_t status = KMWritePacket(pdev, &packet, sizeof packet, remaining, TRUE);
    if (status == 0)
        status = SendBltObjects(pdev, clip, nullptr, source, xlate, remaining);
    return KMEndGroup(pdev, status, FALSE);
}

} // namespace

BOOL DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
               POINTL* sourceOrigin, POINTL* maskOrigin, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4)
{
    // The target serves only to find the device; its pixels are not part of the group.
    KMPDEV* pdev = KMTargetPdev(target);
    if (pdev == nullptr)
        return FALSE;
    // The lambda captures the hook's parameters by reference, so it has to run before the hook
    // returns.
    return KMDrawGuarded(pdev, FALSE, [&] {
        return BitBlt(pdev, source, mask, clip, xlate, targetRect, sourceOrigin, maskOrigin, brush, brushOrigin,
                      rop4);
    });
}

BOOL DrvStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* colorAdjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                   POINTL* maskOrigin, ULONG mode)
{
    KMPDEV* pdev = KMTargetPdev(target);
    if (pdev == nullptr)
        return FALSE;
    return KMDrawGuarded(pdev, FALSE, [&] {
        return StretchBlt(pdev, source, mask, clip, xlate, colorAdjustment, halftoneOrigin, targetRect,
                          sourceRect, maskOrigin, mode);
    });
}

BOOL DrvCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                 POINTL* sourceOrigin)
{
    KMPDEV* pdev = KMTargetPdev(target);
    if (pdev == nullptr)
        return FALSE;
    return KMDrawGuarded(pdev, FALSE,
                         [&] { return CopyBits(pdev, source, clip, xlate, targetRect, sourceOrigin); });
}
