/*
 * Spells out packets and data chunks field by field as byte strings, independently of the driver's
 * packet structs. The drawing packets share two building blocks: a BrushField giving the kind and
 * value words, and Optional giving a presence flag with its coordinates. The chunk builders add
 * what may follow a packet, such as clip rectangles, line styles, path records or the head of a
 * surface. Field order is the whole contract here, so a changed layout needs the same change in
 * its builder.
 */
#pragma once
// The KM packets the tests expect, each written out in the order of its layout.
#include <span>

#include "inc/km_packets.h"
#include "kmd/packet_bytes.h"
#include "platform/gdi/winddi.h"

namespace kmdtest {

struct BrushField {
    DWORD kind = kKMBrushNone;
    DWORD value = 0;
};

// Takes red in the low byte, the order KMSwapRedBlue produces, not the engine's own order.
inline BrushField Solid(DWORD colorref)
{
    return {kKMBrushSolid, colorref};
}

inline BrushField Realized(DWORD number)
{
    return {kKMBrushRealized, number};
}

// A present flag and its rectangle or point (zeros when absent).
inline Bytes& Optional(Bytes& b, const RECTL* rect)
{
    // An absent rectangle still takes 4 + 16 bytes, so the fields after it keep their offsets.
    return b.U32(rect ? 1 : 0).Rect(rect ? *rect : RECTL{});
}

inline Bytes& Optional(Bytes& b, const POINTL* point)
{
    return b.U32(point ? 1 : 0).Point(point ? *point : POINTL{});
}

inline Bytes LineToPacket(bool clip, BrushField brush, POINTL from, POINTL to, const RECTL* bounds, MIX mix)
{
    Bytes b;
    b.U32(KM_LINETO).U32(clip).U32(brush.kind).U32(brush.value).Point(from).Point(to);
    Optional(b, bounds);
    return b.U32(mix);
}

inline Bytes PaintPacket(bool clip, BrushField brush, const POINTL* brushOrigin, MIX mix)
{
    Bytes b;
    b.U32(KM_PAINT).U32(clip).U32(brush.kind).U32(brush.value);
    Optional(b, brushOrigin);
    return b.U32(mix);
}

struct BitBltFields {
    bool source = false;
    bool mask = false;
    bool clip = false;
    const RECTL* target = nullptr;
    const POINTL* sourceOrigin = nullptr;
    const POINTL* maskOrigin = nullptr;
    BrushField brush;
    const POINTL* brushOrigin = nullptr;
    ROP4 rop4 = 0;
};

inline Bytes BitBltPacket(const BitBltFields& f)
{
    Bytes b;
    b.U32(KM_BITBLT).U32(f.source).U32(f.mask).U32(f.clip);
    Optional(b, f.target);
    Optional(b, f.sourceOrigin);
    Optional(b, f.maskOrigin);
    b.U32(f.brush.kind).U32(f.brush.value);
    Optional(b, f.brushOrigin);
    // The driver's BitBlt assigns nothing after rop4 in its zeroed packet, hence the closing zero.
    return b.U32(f.rop4).U32(0);
}

inline Bytes FillPathPacket(bool path, bool clip, BrushField brush, const POINTL* brushOrigin, MIX mix,
                            FLONG options)
{
    Bytes b;
    b.U32(KM_FILLPATH).U32(path).U32(clip).U32(brush.kind).U32(brush.value);
    Optional(b, brushOrigin);
    return b.U32(mix).U32(options);
}

inline Bytes StrokePathPacket(bool path, bool clip, BrushField brush, const POINTL* brushOrigin, bool lineAttrs,
                              MIX mix)
{
    Bytes b;
    b.U32(KM_STROKEPATH).U32(path).U32(clip).U32(brush.kind).U32(brush.value);
    Optional(b, brushOrigin);
    return b.U32(lineAttrs).U32(mix);
}

// The colours are expected in the engine's order, because RealizeBrush sends palette entries
// without the red and blue swap that solid brushes get.
inline Bytes RealizeBrushPacket(ULONG hatch, DWORD colour0, DWORD colour1, bool mask)
{
    return Bytes().U32(KM_REALIZEBRUSH).U32(hatch).U32(colour0).U32(colour1).U32(mask);
}

inline Bytes ClipChunk(const CLIPOBJ& clip, std::span<const RECTL> rects)
{
    Bytes b;
    // The length covers the whole chunk: 4 + 4 + 1 + 4 + 4 = 17 bytes of head, then 16 for each
    // rectangle. Two rectangles give 49.
    b.U32(KM_CLIP).U32(clip.iUniq).U8(clip.fjOptions).U32(static_cast<DWORD>(17 + 16 * rects.size()));
    b.U32(static_cast<DWORD>(rects.size()));
    for (const RECTL& r : rects)
        b.Rect(r);
    return b;
}

// Style state and flags as the line attributes hold them; at least one style entry.
inline Bytes LineAttrsChunk(const LINEATTRS& attrs)
{
    Bytes b;
    b.U32(KM_LINEATTRS).U32(attrs.fl).U32(attrs.cstyle).I32(attrs.elStyleState.l);
    // A style count without a style array yields that many zero entries.
    for (ULONG i = 0; i < attrs.cstyle; ++i)
        b.I32(attrs.pstyle ? attrs.pstyle[i].l : 0);
    // With no styles the loop writes nothing, so one zero entry stands in.
    return attrs.cstyle == 0 ? b.U32(0) : b;
}

// A path-data chunk around clip-line records as the engine wrote them.
inline Bytes PathDataChunk(DWORD records, const std::vector<BYTE>& recordBytes)
{
    // The length includes the three leading words, so 20 record bytes give 32.
    return Bytes().U32(KM_PATHDATA).U32(records).U32(static_cast<DWORD>(12 + recordBytes.size())).Append(recordBytes);
}

// The head of a surface: its fields, the palette, zeros up to 50 bytes.
inline Bytes SurfaceHead(const SURFOBJ& surface, std::span<const ULONG> palette, WORD layout16 = 0)
{
    Bytes b;
    b.U32(KM_SURFACE).I32(surface.sizlBitmap.cx).I32(surface.sizlBitmap.cy).U32(surface.cjBits);
    // A negative lDelta is written as its magnitude, so the row direction does not show in this
    // field.
    b.U32(static_cast<DWORD>(surface.lDelta < 0 ? -surface.lDelta : surface.lDelta)).U32(surface.iUniq);
    b.U32(surface.iBitmapFormat).U16(layout16).U16(surface.fjBitmap).U32(0);
    // Counts pieces of 0x40000 bytes, rounded up: 0 bytes give 0, 0x40000 give 1 and 0x40001 give
    // 2.
    b.U16(static_cast<WORD>(palette.size())).U32((surface.cjBits + 0x3FFFF) / 0x40000);
    for (ULONG entry : palette)
        b.U32(entry);
    // The fields before the palette take 42 bytes, and two palette slots bring the head to 50. A
    // longer palette extends it instead.
    return palette.size() < 2 ? b.Zeros(4 * (2 - palette.size())) : b;
}

inline Bytes ErrorNotice(LONG value)
{
    return Bytes().U32(KM_ERROR).I32(value).U32(0x19283746).Complete();
}

} // namespace kmdtest
