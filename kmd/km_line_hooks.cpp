// Single lines and area fills: the packet and its clip.
#include "kmd/km_brush.h"
#include "kmd/km_draw_frame.h"
#include "kmd/km_hooks.h"

namespace {

// Sends one group: the line packet, then its clip when there is one to apply.
BOOL LineTo(KMPDEV* pdev, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds,
            MIX mix)
{
    // A stopped job answers TRUE without drawing; the failure shows up again when the document
    // ends.
    if (KMJobStopped(pdev))
        return TRUE;
    const KMBrushColor colour = KMGetBrushColor(brush);
    // Checked again because getting the colour may realize the brush, and a failure there stops
    // the job.
    if (KMJobStopped(pdev))
        return TRUE;
    KM_LINETO_PACKET packet{};
    packet.dwType = KM_LINETO;
    packet.bClip = KMPresentIf(KMClipPresent(clip));
    packet.dwBrushKind = colour.kind;
    packet.dwBrushValue = colour.value;
    packet.x1 = x1;
    packet.y1 = y1;
    packet.x2 = x2;
    packet.y2 = y2;
    packet.bBounds = KMPresent(bounds);
    packet.rclBounds = KMValueOr(bounds);
    packet.mix = mix;
    int32_t status = KMWritePacket(pdev, &packet, sizeof packet, packet.bClip, TRUE);
    // The clip may follow only a packet that was written whole; any other status goes straight to
    // KMEndGroup.
    if (status == 0 && packet.bClip != 0)
        status = KMSendClip(pdev, clip, 0);
    // FALSE covers both a cancelled path and a failure, but only the failure stops the job.
    return KMEndGroup(pdev, status, FALSE);
}

// Paint sends any clip it is given, trivial or not.
BOOL Paint(KMPDEV* pdev, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix)
{
    if (KMJobStopped(pdev))
        return TRUE;
    const KMBrushColor colour = KMGetBrushColor(brush);
    // The same second check as in LineTo: no packet may be started after a failed brush
    // realization.
    if (KMJobStopped(pdev))
        return TRUE;
    KM_PAINT_PACKET packet{};
    packet.dwType = KM_PAINT;
    packet.bClip = KMPresent(clip);
    packet.dwBrushKind = colour.kind;
    packet.dwBrushValue = colour.value;
    // The flag lets a missing brush origin be told from a real one at (0, 0).
    packet.bBrushOrigin = KMPresent(brushOrigin);
    packet.ptlBrush = KMValueOr(brushOrigin);
    packet.mix = mix;
    int32_t status = KMWritePacket(pdev, &packet, sizeof packet, packet.bClip, TRUE);
    if (status == 0 && packet.bClip != 0)
        status = KMSendClip(pdev, clip, 0);
    return KMEndGroup(pdev, status, FALSE);
}

} // namespace

BOOL DrvLineTo(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds,
               MIX mix)
{
    KMPDEV* pdev = KMTargetPdev(target);
    if (pdev == nullptr)
        return FALSE;
    // A fault inside the body also fails the group, so later drawing calls on this PDEV find the
    // job stopped.
    return KMDrawGuarded(pdev, FALSE, [&] { return LineTo(pdev, clip, brush, x1, y1, x2, y2, bounds, mix); });
}

BOOL DrvPaint(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix)
{
    KMPDEV* pdev = KMTargetPdev(target);
    if (pdev == nullptr)
        return FALSE;
    // Null is ruled out above because the guard needs a PDEV to mark as failed.
    return KMDrawGuarded(pdev, FALSE, [&] { return Paint(pdev, clip, brush, brushOrigin, mix); });
}
