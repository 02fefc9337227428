// Path hooks: the packet, then the line attributes, the clipped lines of the path and the
// clip. A path of Bézier curves is cancelled so that the engine calls again with lines.
#include "kmd/km_brush.h"
#include "kmd/km_draw_frame.h"
#include "kmd/km_hooks.h"

namespace {

// Line attributes, path and clip, in that order, as far as each is announced.
int32_t SendPathObjects(KMPDEV* pdev, SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, LINEATTRS* lineAttrs,
                        bool sendLineAttrs, DWORD remaining)
{
    int32_t status = 0;
    // Each sender gets the number of chunks that follow its own, so remaining drops just before
    // each call: with all three present it starts at 3 and they receive 2, 1 and 0. These
    // conditions must agree with the flags the caller summed, or the count would be off.
    if (sendLineAttrs && lineAttrs != nullptr)
        status = KMSendLineAttrs(pdev, lineAttrs, --remaining);
    // A nonzero status ends the chain, kKMPathCancelled included, so no clip is sent into a
    // cancelled group.
    if (status == 0 && path != nullptr)
        status = KMSendPath(pdev, path, clip, target, lineAttrs, --remaining);
    if (status == 0 && KMClipPresent(clip))
        status = KMSendClip(pdev, clip, --remaining);
    return status;
}

// Tests the path before anything is written, so a FALSE that asks the engine for simpler calls
// leaves no group half sent. The packet goes first and announces its chunks, SendPathObjects
// delivers them, and the status ends in KMEndGroup whether or not the writes succeeded.
BOOL FillPath(KMPDEV* pdev, SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
              MIX mix, FLONG options)
{
    // TRUE reports the call as done, so a stopped job drops its drawing instead of having the
    // engine try it another way.
    if (KMJobStopped(pdev))
        return TRUE;
    if (KMPathNeedsSplit(path, clip, target, nullptr))
        return FALSE;
    const KMBrushColor colour = KMGetBrushColor(brush);
    // A stop that happens during the colour lookup is caught here, while no packet has gone out
    // and there is no group to end.
    if (KMJobStopped(pdev))
        return TRUE;
    KM_FILLPATH_PACKET packet{};
    packet.dwType = KM_FILLPATH;
    packet.bPath = KMPresent(path);
    packet.bClip = KMPresentIf(KMClipPresent(clip));
    packet.dwBrushKind = colour.kind;
    packet.dwBrushValue = colour.value;
    packet.bBrushOrigin = KMPresent(brushOrigin);
    packet.ptlBrush = KMValueOr(brushOrigin);
    packet.mix = mix;
    packet.flOptions = options;
    // The flags are summed as numbers, so each has to be 0 or 1: a path with a clip gives 2, a
    // path alone 1.
    const DWORD remaining = packet.bPath + packet.bClip;
    int32_t status = KMWritePacket(pdev, &packet, sizeof packet, remaining, TRUE);
    if (status == 0)
        status = SendPathObjects(pdev, target, path, clip, nullptr, false, remaining);
    return KMEndGroup(pdev, status, DDI_ERROR);
}

// Unlike the two filling hooks, a stroke is not tested with KMPathNeedsSplit, so lines that do not
// join end to start are sent as they come.
BOOL StrokePath(KMPDEV* pdev, SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                POINTL* brushOrigin, LINEATTRS* lineAttrs, MIX mix)
{
    if (KMJobStopped(pdev))
        return TRUE;
    const KMBrushColor colour = KMGetBrushColor(brush);
    if (KMJobStopped(pdev))
        return TRUE;
    KM_STROKEPATH_PACKET packet{};
    packet.dwType = KM_STROKEPATH;
    packet.bPath = KMPresent(path);
    packet.bClip = KMPresentIf(KMClipPresent(clip));
    packet.dwBrushKind = colour.kind;
    packet.dwBrushValue = colour.value;
    packet.bBrushOrigin = KMPresent(brushOrigin);
    packet.ptlBrush = KMValueOr(brushOrigin);
    packet.bLineAttrs = KMPresent(lineAttrs);
    packet.mix = mix;
    const DWORD remaining = packet.bLineAttrs + packet.bPath + packet.bClip;
    int32_t status = KMWritePacket(pdev, &packet, sizeof packet, remaining, TRUE);
    // The true lets SendPathObjects send the line attributes, in step with bLineAttrs in the count
    // above.
    if (status == 0)
        status = SendPathObjects(pdev, target, path, clip, lineAttrs, true, remaining);
    return KMEndGroup(pdev, status, DDI_ERROR);
}

// Draws outline and interior with one packet, so the path and the clip travel once for both. The
// split test gets the same line attributes as KMSendPath does later, so that both enumerate the
// path in the same way.
BOOL StrokeAndFillPath(KMPDEV* pdev, SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* strokeBrush,
                       LINEATTRS* lineAttrs, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX fillMix, FLONG options)
{
    if (KMJobStopped(pdev))
        return TRUE;
    if (KMPathNeedsSplit(path, clip, target, lineAttrs))
        return FALSE;
    const KMBrushColor stroke = KMGetBrushColor(strokeBrush);
    const KMBrushColor fill = KMGetBrushColor(fillBrush);
    if (KMJobStopped(pdev))
        return TRUE;
    KM_STROKEANDFILLPATH_PACKET packet{};
    packet.dwType = KM_STROKEANDFILLPATH;
    packet.bPath = KMPresent(path);
    packet.bClip = KMPresentIf(KMClipPresent(clip));
    packet.dwStrokeBrushKind = stroke.kind;
    packet.dwStrokeBrushValue = stroke.value;
    packet.bLineAttrs = KMPresent(lineAttrs);
    packet.dwFillBrushKind = fill.kind;
    packet.dwFillBrushValue = fill.value;
    packet.bBrushOrigin = KMPresent(brushOrigin);
    packet.ptlBrush = KMValueOr(brushOrigin);
    packet.mixFill = fillMix;
    packet.flOptions = options;
    const DWORD remaining = packet.bLineAttrs + packet.bPath + packet.bClip;
    int32_t status = KMWritePacket(pdev, &packet, sizeof packet, remaining, TRUE);
    if (status == 0)
        status = SendPathObjects(pdev, target, path, clip, lineAttrs, true, remaining);
    return KMEndGroup(pdev, status, DDI_ERROR);
}

} // namespace

BOOL DrvFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options)
{
    // Without a PDEV there is no job to draw into, so the call fails before the guard is entered.
    KMPDEV* pdev = KMTargetPdev(target);
    if (pdev == nullptr)
        return FALSE;
    return KMDrawGuarded(pdev, DDI_ERROR,
                         [&] { return FillPath(pdev, target, path, clip, brush, brushOrigin, mix, options); });
}

// The transform is left unused: what goes out is the path's lines as the engine clips them for the
// target.
BOOL DrvStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* /*xform*/, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* lineAttrs, MIX mix)
{
    KMPDEV* pdev = KMTargetPdev(target);
    if (pdev == nullptr)
        return FALSE;
    return KMDrawGuarded(pdev, DDI_ERROR,
                         [&] { return StrokePath(pdev, target, path, clip, brush, brushOrigin, lineAttrs, mix); });
}

BOOL DrvStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* /*xform*/,
                          BRUSHOBJ* strokeBrush, LINEATTRS* lineAttrs, BRUSHOBJ* fillBrush, POINTL* brushOrigin,
                          MIX fillMix, FLONG options)
{
    KMPDEV* pdev = KMTargetPdev(target);
    if (pdev == nullptr)
        return FALSE;
    return KMDrawGuarded(pdev, DDI_ERROR, [&] {
        return StrokeAndFillPath(pdev, target, path, clip, strokeBrush, lineAttrs, fillBrush, brushOrigin, fillMix,
                                 options);
    });
}
