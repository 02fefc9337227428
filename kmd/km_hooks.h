/*
 * Declares the functions that hookTable pairs with engine indexes, so the engine reaches them by
 * pointer and not by export name. DrvEnablePDEV makes the PDEV, DrvCompletePDEV stores the
 * engine's handle in it, and DrvDisablePDEV frees it. In between, DrvStartDoc opens the job,
 * DrvStartPage and DrvSendPage bracket the drawing of a page, and DrvEndDoc closes the job. The
 * job flags in the PDEV tie these calls together: after a failed write, line and paint calls draw
 * nothing and DrvEndDoc answers FALSE.
 */
#pragma once
// The 23 hooks the engine receives in the table of DrvEnableDriver.
#include "platform/gdi/driver_interface.h"

DHPDEV DrvEnablePDEV(DEVMODEW* devmode, LPWSTR logicalAddress, ULONG patternCount, HSURF* patterns,
                     ULONG gdiInfoSize, GDIINFO* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev,
                     LPWSTR deviceName, HANDLE printer);
void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev);
// The old PDEV comes first. Swapping the two would copy the job state the wrong way.
BOOL DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev);
void DrvDisablePDEV(DHPDEV dhpdev);
HSURF DrvEnableSurface(DHPDEV dhpdev);
void DrvDisableSurface(DHPDEV dhpdev);

// The name may be null. Name and job number are used only when a new job is opened, not when a
// reset PDEV continues one.
BOOL DrvStartDoc(SURFOBJ* surface, LPWSTR docName, DWORD jobId);
BOOL DrvEndDoc(SURFOBJ* surface, FLONG flags);
BOOL DrvStartPage(SURFOBJ* surface);
// Succeeds without an open page too, as long as the job is not in error.
BOOL DrvSendPage(SURFOBJ* surface);
BOOL DrvStartBanding(SURFOBJ* surface, POINTL* origin);
BOOL DrvNextBand(SURFOBJ* surface, POINTL* origin);
// Only the support query gets a real answer, and the output buffer is never written.
ULONG DrvEscape(SURFOBJ* surface, ULONG escape, ULONG inputSize, PVOID input, ULONG outputSize, PVOID output);

BOOL DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
               POINTL* sourceOrigin, POINTL* maskOrigin, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
BOOL DrvStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* colorAdjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                   POINTL* maskOrigin, ULONG mode);
BOOL DrvCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                 POINTL* sourceOrigin);
// The bounds may be null; the packet then says so and carries a zero rectangle.
BOOL DrvLineTo(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds,
               MIX mix);
BOOL DrvPaint(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix);
BOOL DrvStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* lineAttrs, MIX mix);
BOOL DrvFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options);
BOOL DrvStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* strokeBrush,
                          LINEATTRS* lineAttrs, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX fillMix,
                          FLONG options);
BOOL DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                     ULONG hatch);
BOOL DrvTextOut(SURFOBJ* target, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, RECTL* extraRects,
                RECTL* opaqueRect, BRUSHOBJ* foreground, BRUSHOBJ* opaque, POINTL* origin, MIX mix);
