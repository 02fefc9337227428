/*
 * Decodes the drawing packets of a print job's current group and passes the results to the mapping
 * functions. KMUnpack picks the unpacker by type; each one starts a GroupReader on the job state,
 * takes the fixed packet first and then the sub-packets, in the order that call lays down. Records
 * and solid brushes live on the unpacker's stack, and surfaces to be drawn may point into the
 * group's chunks, so both must last until the mapping returns. Realized brushes are the exception:
 * they are packed into heap blocks in the job's brush list, where later packets find them by
 * position.
 */
#include "ddi/draw/unpackers.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "ddi/draw/group_reader.h"
#include "ddi/draw/mapping.h"
#include "ddi/draw/text.h"
#include "inc/km_packets.h"

namespace ddi::draw {
namespace {

// The same size as kTextBitmapAt: the fixed part must be there before the length stored in it can
// be used.
constexpr DWORD kTextMinimum = 140;

std::optional<Rect32> RectAt(const BYTE* packet, size_t flagAt)
{
    // The flag takes four bytes and the rectangle sixteen. In a BitBlt packet, for example, the
    // flag at 16 is followed by the rectangle at 20 to 35, and the next flag sits at 36.
    if (Load<DWORD>(packet + flagAt) == 0)
        return std::nullopt;
    const BYTE* r = packet + flagAt + 4;
    return Rect32{Load<LONG>(r), Load<LONG>(r + 4), Load<LONG>(r + 8), Load<LONG>(r + 12)};
}

std::optional<Point32> PointAt(const BYTE* packet, size_t flagAt)
{
    if (Load<DWORD>(packet + flagAt) == 0)
        return std::nullopt;
    return Point32{Load<LONG>(packet + flagAt + 4), Load<LONG>(packet + flagAt + 8)};
}

// The brush a packet names: a solid colour in `local`, a realized brush of the job, or none.
// False for a realized brush the job does not have.
bool LookUpBrush(DDISpoolJobState& state, DWORD kind, DWORD value, KMBrush& local, const KMBrush*& brush)
{
    // A solid brush comes back as a pointer to `local`, so the caller must keep that object alive
    // through the mapping call. A kind that is neither solid nor realized succeeds with a null
    // brush.
    brush = nullptr;
    if (kind == kKMBrushSolid) {
        local = {value, kKMBrushSolid, 0, 0, 0, nullptr, nullptr};
        brush = &local;
        return true;
    }
    if (kind != kKMBrushRealized)
        return true;
    // The low 16 bits are a position in the brush list, counted from 0: with two brushes kept, 1
    // is found and 2 is refused.
    const WORD number = static_cast<WORD>(value & 0xFFFF);
    if (state.brushList == nullptr || number >= state.brushList->Count())
        return false;
    brush = static_cast<const KMBrush*>(state.brushList->Peek(number));
    return brush != nullptr;
}

// Reads past the main packet; its bytes, or null when it overruns its chunk.
const BYTE* MainPacket(GroupReader& reader, DWORD length)
{
    // The packet must lie whole in the current chunk, since callers read it at fixed offsets
    // through one pointer. That pointer is taken before Read moves on.
    if (reader.Left() < length)
        return nullptr;
    const BYTE* packet = reader.Here();
    return reader.Read(length) >= 0 ? packet : nullptr;
}

struct Clip {
    ClipRecord record;
    // Null tells the mapping that the group has no clip. The pointer leads into this object, which
    // must therefore outlive the call.
    const ClipRecord* get() const { return present ? &record : nullptr; }
    bool present = false;
};

bool ReadClipIf(GroupReader& reader, DWORD flag, Clip& clip)
{
    if (flag == 0)
        return true;
    clip.present = reader.ReadClip(clip.record);
    return clip.present;
}

bool ReadSurfaceIf(GroupReader& reader, DWORD flag, SurfaceHolder& holder, KMSurface*& surface)
{
    surface = nullptr;
    if (flag == 0)
        return true;
    // Without a copy the bits stay in the group's chunk, so a change made to them while drawing is
    // made to the group's own data.
    if (!reader.ReadSurface(holder, false))
        return false;
    surface = &holder.surface;
    return true;
}

DDISpoolJobState* StateOf(DeviceContext* dc)
{
    return JobStateOf(dc);
}

DWORD SwapRedBlue(DWORD c)
{
    // Green stays, red and blue change places and the top byte is dropped: 0xFF112233 gives 0x2200
    // + 0x11 + 0x330000 = 0x332211.
    return (c & 0xFF00) | ((c >> 16) & 0xFF) | ((c & 0xFF) << 16);
}

// One block for the brush and its copied surfaces, freed with std::free at the end of the
// job.
KMBrush* PackBrush(const KMBrush& brush, const SurfaceHolder* pattern, const SurfaceHolder* mask)
{
    // The size must count exactly what `place` lays down: the brush, then for each surface its
    // record, palette and bits. A pattern with 2 palette entries and 32 bytes of bits adds
    // sizeof(KMSurface) + 8 + 32.
    size_t size = sizeof(KMBrush);
    for (const SurfaceHolder* s : {pattern, mask})
        if (s != nullptr)
            size += sizeof(KMSurface) + 4 * s->palette.size() + s->bits.size();
    auto* block = static_cast<BYTE*>(std::calloc(1, size));
    if (block == nullptr)
        return nullptr;
    // std::free runs no destructor, so KMBrush and KMSurface must stay types that need none.
    auto* out = new (block) KMBrush(brush);
    BYTE* at = block + sizeof(KMBrush);
    auto place = [&at](const SurfaceHolder* s) -> KMSurface* {
        if (s == nullptr)
            return nullptr;
        // The copied record still points at the holder's palette and bits, which go when the
        // unpacker returns. Both pointers are set anew to the copies in this block, or to null
        // where there is nothing to copy.
        auto* surface = new (at) KMSurface(s->surface);
        at += sizeof(KMSurface);
        surface->palette = s->palette.empty() ? nullptr : reinterpret_cast<DWORD*>(at);
        if (!s->palette.empty())
            std::memcpy(at, s->palette.data(), 4 * s->palette.size());
        at += 4 * s->palette.size();
        surface->bits = s->bits.empty() ? nullptr : at;
        if (!s->bits.empty())
            std::memcpy(at, s->bits.data(), s->bits.size());
        at += s->bits.size();
        return surface;
    };
    out->pattern = place(pattern);
    out->mask = place(mask);
    return out;
}

} // namespace

BOOL KMUnpackBitBlt(DeviceContext* dc)
{
    DDISpoolJobState* state = StateOf(dc);
    GroupReader reader(*state);
    const BYTE* p = MainPacket(reader, sizeof(KM_BITBLT_PACKET));
    if (p == nullptr)
        return FALSE;
    KMBrush local{};
    const KMBrush* brush = nullptr;
    if (!LookUpBrush(*state, Load<DWORD>(p + 60), Load<DWORD>(p + 64), local, brush))
        return FALSE;
    Clip clip;
    SurfaceHolder maskHolder, sourceHolder;
    KMSurface* mask = nullptr;
    KMSurface* source = nullptr;
    // Here the mask comes before the source. It is not passed on, but it has to be read for the
    // reader to arrive at the source.
    if (!ReadClipIf(reader, Load<DWORD>(p + 12), clip) || !ReadSurfaceIf(reader, Load<DWORD>(p + 8), maskHolder, mask) ||
        !ReadSurfaceIf(reader, Load<DWORD>(p + 4), sourceHolder, source))
        return FALSE;
    return MapBitBlt(dc, source, clip.get(), RectAt(p, 16), PointAt(p, 36), brush, Load<DWORD>(p + 80),
                     Load<DWORD>(p + 84));
}

BOOL KMUnpackStretchBlt(DeviceContext* dc)
{
    GroupReader reader(*StateOf(dc));
    const BYTE* p = MainPacket(reader, sizeof(KM_STRETCHBLT_PACKET));
    if (p == nullptr)
        return FALSE;
    Clip clip;
    SurfaceHolder sourceHolder, maskHolder;
    KMSurface* source = nullptr;
    KMSurface* mask = nullptr;
    // The order differs from BitBlt: source first, then mask. The mask is only read, yet a bad one
    // still fails the call before anything is drawn.
    if (!ReadClipIf(reader, Load<DWORD>(p + 12), clip) ||
        !ReadSurfaceIf(reader, Load<DWORD>(p + 4), sourceHolder, source) ||
        !ReadSurfaceIf(reader, Load<DWORD>(p + 8), maskHolder, mask))
        return FALSE;
    return MapStretchBlt(dc, source, clip.get(), RectAt(p, 56), RectAt(p, 76));
}

BOOL KMUnpackCopyBits(DeviceContext* dc)
{
    GroupReader reader(*StateOf(dc));
    const BYTE* p = MainPacket(reader, sizeof(KM_COPYBITS_PACKET));
    if (p == nullptr)
        return FALSE;
    Clip clip;
    SurfaceHolder holder;
    KMSurface* source = nullptr;
    // The packet has no flag for its surface: one must follow, and a group without it fails.
    if (!ReadClipIf(reader, Load<DWORD>(p + 4), clip) || !ReadSurfaceIf(reader, 1, holder, source))
        return FALSE;
    return MapCopyBits(dc, source, clip.get(), RectAt(p, 8), PointAt(p, 28));
}

BOOL KMUnpackFillPath(DeviceContext* dc)
{
    DDISpoolJobState* state = StateOf(dc);
    GroupReader reader(*state);
    const BYTE* p = MainPacket(reader, sizeof(KM_FILLPATH_PACKET));
    if (p == nullptr)
        return FALSE;
    PathRecord path;
    Clip clip;
    // The path precedes the clip. Without an announced path, the mapping gets the path record as
    // it was constructed.
    if ((Load<DWORD>(p + 4) != 0 && !reader.ReadPathData(path)) || !ReadClipIf(reader, Load<DWORD>(p + 8), clip))
        return FALSE;
    KMBrush local{};
    const KMBrush* brush = nullptr;
    if (!LookUpBrush(*state, Load<DWORD>(p + 12), Load<DWORD>(p + 16), local, brush))
        return FALSE;
    return MapFillPath(dc, path, clip.get(), brush, Load<DWORD>(p + 32), Load<DWORD>(p + 36));
}

BOOL KMUnpackStrokePath(DeviceContext* dc)
{
    DDISpoolJobState* state = StateOf(dc);
    GroupReader reader(*state);
    const BYTE* p = MainPacket(reader, sizeof(KM_STROKEPATH_PACKET));
    if (p == nullptr)
        return FALSE;
    LineAttrs attrs;
    const bool withAttrs = Load<DWORD>(p + 32) != 0;
    PathRecord path;
    Clip clip;
    // Sub-packets come as line attributes, path, clip. The short-circuit keeps that order and
    // stops at the first failure, so nothing is drawn from a group that was read only in part.
    if ((withAttrs && !reader.ReadLineAttrs(attrs)) || (Load<DWORD>(p + 4) != 0 && !reader.ReadPathData(path)) ||
        !ReadClipIf(reader, Load<DWORD>(p + 8), clip))
        return FALSE;
    KMBrush local{};
    const KMBrush* brush = nullptr;
    if (!LookUpBrush(*state, Load<DWORD>(p + 12), Load<DWORD>(p + 16), local, brush))
        return FALSE;
    return MapStrokePath(dc, path, clip.get(), brush, withAttrs ? &attrs : nullptr, Load<DWORD>(p + 36));
}

BOOL KMUnpackStrokeAndFillPath(DeviceContext* dc)
{
    DDISpoolJobState* state = StateOf(dc);
    GroupReader reader(*state);
    const BYTE* p = MainPacket(reader, 52);
    if (p == nullptr)
        return FALSE;
    LineAttrs attrs;
    const bool withAttrs = Load<DWORD>(p + 20) != 0;
    PathRecord path;
    Clip clip;
    if ((withAttrs && !reader.ReadLineAttrs(attrs)) || (Load<DWORD>(p + 4) != 0 && !reader.ReadPathData(path)) ||
        !ReadClipIf(reader, Load<DWORD>(p + 8), clip))
        return FALSE;
    // Each brush needs its own local: with two solid colours, a shared one would let the fill
    // overwrite the stroke.
    KMBrush strokeLocal{}, fillLocal{};
    const KMBrush* stroke = nullptr;
    const KMBrush* fill = nullptr;
    if (!LookUpBrush(*state, Load<DWORD>(p + 12), Load<DWORD>(p + 16), strokeLocal, stroke) ||
        !LookUpBrush(*state, Load<DWORD>(p + 24), Load<DWORD>(p + 28), fillLocal, fill))
        return FALSE;
    return MapPath(dc, path, clip.get(), stroke, withAttrs ? &attrs : nullptr, fill, Load<DWORD>(p + 44),
                   Load<DWORD>(p + 48));
}

// The main packet of a clipped call with one brush: clip flag at 4, brush kind and value at 8.
struct ClippedCall {
    const BYTE* packet = nullptr;
    Clip clip;
    KMBrush local{};
    // May point at `local` in the same object, so a copy of the struct would still refer to the
    // original's brush.
    const KMBrush* brush = nullptr;
};

bool ReadClippedCall(DeviceContext* dc, DWORD length, ClippedCall& call)
{
    DDISpoolJobState* state = StateOf(dc);
    GroupReader reader(*state);
    call.packet = MainPacket(reader, length);
    // The checks run left to right: the packet is known to be there before its fields are read,
    // and the clip is read before the brush is looked up. `length` must be at least 16 to cover
    // those fields.
    return call.packet != nullptr && ReadClipIf(reader, Load<DWORD>(call.packet + 4), call.clip) &&
           LookUpBrush(*state, Load<DWORD>(call.packet + 8), Load<DWORD>(call.packet + 12), call.local, call.brush);
}

BOOL KMUnpackLineTo(DeviceContext* dc)
{
    ClippedCall call;
    if (!ReadClippedCall(dc, 56, call))
        return FALSE;
    const BYTE* p = call.packet;
    return MapLineTo(dc, call.clip.get(), call.brush, Load<LONG>(p + 16), Load<LONG>(p + 20), Load<LONG>(p + 24),
                     Load<LONG>(p + 28), Load<DWORD>(p + 52));
}

BOOL KMUnpackPaint(DeviceContext* dc)
{
    ClippedCall call;
    if (!ReadClippedCall(dc, 32, call))
        return FALSE;
    return MapPaint(dc, call.clip.get(), call.brush, Load<DWORD>(call.packet + 28));
}

BOOL KMUnpackTextOut(DeviceContext* dc)
{
    GroupReader reader(*StateOf(dc));
    if (reader.Left() < kTextMinimum)
        return FALSE;
    const DWORD length = Load<DWORD>(reader.Here() + 4);
    // The packet states its own length, so it is compared with what is left in the chunk, and its
    // inner offsets are checked, before the reader moves.
    if (length < kTextMinimum || !TextPacketValid(reader.Here(), length, reader.Left()))
        return FALSE;
    BYTE* packet = reader.HereMutable();
    const BYTE* p = MainPacket(reader, length);
    if (p == nullptr)
        return FALSE;
    Clip clip;
    if (!ReadClipIf(reader, Load<DWORD>(p + 12), clip))
        return FALSE;
    // The result is dropped on purpose of the return value: text that cannot be drawn does not
    // fail the group, and a device text failure remains in the context's lLastError.
    MapTextOut(dc, packet, clip.get());
    return TRUE;
}

BOOL KMUnpackRealizeBrush(DeviceContext* dc)
{
    DDISpoolJobState* state = StateOf(dc);
    GroupReader reader(*state);
    const BYTE* p = MainPacket(reader, 20);
    if (p == nullptr || state->brushList == nullptr)
        return FALSE;
    const DWORD hatch = Load<DWORD>(p + 4);
    SurfaceHolder pattern, mask;
    // Hatch numbers 0 to 5 need no further data; from 6 on, a pattern surface follows, and after
    // it the mask if announced. Both are read with their own copy of the bits, which PackBrush
    // takes over into the block.
    const bool withPattern = hatch >= 6;
    const bool withMask = Load<DWORD>(p + 16) == 1;
    if ((withPattern && !reader.ReadSurface(pattern, true)) || (withMask && !reader.ReadSurface(mask, true)))
        return FALSE;
    pattern.surface.swap = 1;
    mask.surface.swap = 1;
    KMBrush brush{0, withPattern ? kKMBrushPattern : kKMBrushHatched, hatch, Load<DWORD>(p + 8), Load<DWORD>(p + 12),
                  nullptr, nullptr};
    // For a 1-bit pattern the first two palette entries replace the packet's colours. This comes
    // before the swap below, so they are put in the same order: palette entry 0x0000FF is kept as
    // 0xFF0000.
    if (withPattern && pattern.surface.format == 1 && pattern.surface.paletteCount >= 2) {
        brush.foreground = pattern.palette[0];
        brush.background = pattern.palette[1];
    }
    brush.foreground = SwapRedBlue(brush.foreground);
    brush.background = SwapRedBlue(brush.background);
    KMBrush* kept = PackBrush(brush, withPattern ? &pattern : nullptr, withMask ? &mask : nullptr);
    if (kept == nullptr)
        return FALSE;
    // On success the list holds the block, and its place there is the number later packets use. A
    // refused brush adds nothing, so it takes up no number.
    if (state->brushList->AddTail(kept) != 0) {
        std::free(kept);
        return FALSE;
    }
    return TRUE;
}

BOOL KMUnpack(DeviceContext* dc, DWORD type)
{
    // The unpackers use the state without checking it, so calling one directly requires a context
    // that has a job state.
    if (StateOf(dc) == nullptr)
        return FALSE;
    switch (type) {
    case KM_BITBLT: return KMUnpackBitBlt(dc);
    case KM_STROKEANDFILLPATH: return KMUnpackStrokeAndFillPath(dc);
    case KM_STROKEPATH: return KMUnpackStrokePath(dc);
    case KM_FILLPATH: return KMUnpackFillPath(dc);
    case KM_REALIZEBRUSH: return KMUnpackRealizeBrush(dc);
    case KM_STRETCHBLT: return KMUnpackStretchBlt(dc);
    case KM_PAINT: return KMUnpackPaint(dc);
    case KM_LINETO: return KMUnpackLineTo(dc);
    case KM_COPYBITS: return KMUnpackCopyBits(dc);
    case KM_TEXTOUT: return KMUnpackTextOut(dc);
    default: return TRUE;
    }
}

} // namespace ddi::draw
