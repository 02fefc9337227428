/*
 * Carries out a block transfer into the colour band. BitBlt binds the band, works out the source's
 * format, and clips the rectangle to band and source together. It then sets up one RopRows object
 * with the pattern and source colours and feeds it a row at a time. The clip result links the two
 * sides: it holds the first band pixel and the source pixel that belongs under it, so both cursors
 * start in step.
 */
#include "render24/bitblt.h"

#include <algorithm>

#include "render24/band.h"
#include "render24/brush.h"
#include "render24/rop_forms.h"
#include "render24/rop_rows.h"

namespace qx::render24 {
namespace {

constexpr int32_t kDone = 0;
constexpr int32_t kCannotStart = 1;

uint32_t TableEntry(const uint8_t* table, uint32_t index)
{
    // Entries are three bytes with blue first, while a colour keeps red in its low byte. The bytes
    // 30 20 10 (hex) become 0x302010.
    const uint8_t* entry = table + 3 * size_t{index};
    return entry[2] | uint32_t{entry[1]} << 8 | uint32_t{entry[0]} << 16;
}

// What the source gives: its kind, its size in pixels and, for indices, the plane lookups.
struct SourceFormat {
    int kind = 0;
    int width = 0;
    int height = 0;
    uint8_t lookup[kPlanes][256]; // filled for index kinds only
};

// An index the table does not hold reads as a grey of its own value.
void BuildLookup(const BltRequest& request, SourceFormat& format)
{
    for (uint32_t index = 0; index < 256; ++index) {
        // With a table of 16 colours, index 20 falls outside it and reads as 0x141414.
        const bool inTable = request.colourTable != nullptr && index < request.colourCount;
        const uint32_t colour = inTable ? TableEntry(request.colourTable, index) : index * 0x010101u;
        for (int k = 0; k < kPlanes; ++k)
            format.lookup[k][index] = ColourPlane(colour, k);
    }
}

// False when the code needs a source and has no usable one. A source the code does not use
// still bounds the transfer when it is usable.
bool ReadSource(const BltRequest& request, SourceFormat& format)
{
    const int kind = BitmapKind(request.source);
    const bool usable = kind == 1 || kind == 4 || kind == 8 || kind == 24;
    if (!usable) {
        // The request's own size stands in for the source's, so a missing or unusable source does
        // not narrow the clip.
        format.width = request.width;
        format.height = request.height;
        return !rop3::ReadsSource(request.code);
    }
    const BITMAP_DESC& desc = *request.source;
    format.kind = kind;
    format.width = desc.bmWidth;
    format.height = desc.bmHeight;
    // With 4 bytes per row and a first bit of 3, at most 32 - 3 = 29 pixels can be read, even if
    // the description says 32.
    if (kind == 1) // a row's bits end with its bytes, wherever its first bit lies
        format.width = std::min(format.width, desc.bmWidthBytes * 8 - (request.firstBit & 7));
    // One-bit sources take two colours from BitBlt instead, and 24-bit sources hold their plane
    // values directly, so neither needs the lookup.
    if (kind == 4 || kind == 8)
        BuildLookup(request, format);
    return true;
}

// The rectangle inside the band and the source, and the source pixel under its corner.
struct Clip {
    int x = 0;
    int y = 0;
    int columns = 0;
    int rows = 0;
    int sourceX = 0;
    int sourceY = 0;
};

// Clips one axis. For at = -3, length 10, a source of 8 and a band of 100, three source pixels are
// skipped, first is 0, and end is min(7, 5, 100) = 5, leaving 5 pixels. False means that nothing
// is left to draw.
bool ClipAxis(int at, int length, int sourceLength, int bandLength, int& first, int& count, int& sourceFirst)
{
    sourceFirst = at < 0 ? -at : 0;
    first = std::max(at, 0);
    // The sums are taken in 64 bits, since a position plus a length may not fit an int.
    const int64_t end = std::min<int64_t>({int64_t{at} + length, int64_t{at} + sourceLength, bandLength});
    count = static_cast<int>(std::max<int64_t>(end - first, 0));
    return count > 0;
}

void SetPattern(const BltRequest& request, const Clip& clip, RopRows& rows)
{
    const RPBrush* brush = request.brush;
    if (brush != nullptr && brush->pPattern != nullptr && brush->cxPattern > 0 && brush->cyPattern > 0) {
        // This may rewrite the pattern memory, so it comes before any row is drawn from it. Here 1
        // bits take the foreground, the reverse of a one-bit source, where 0 bits do.
        FollowMonoColours(*brush, request.foreground, request.background);
        rows.SetPattern(brush->pPattern, brush->cxPattern, brush->cyPattern,
                        Wrap(clip.x - brush->xOrigin, brush->cxPattern));
    } else {
        rows.SetSolid(brush != nullptr ? brush->dwColour : request.foreground);
    }
}

void SetSource(const BltRequest& request, const SourceFormat& format, uint32_t zero, uint32_t one, RopRows& rows)
{
    switch (format.kind) {
    case 24: rows.SetSource24(request.source->bmWidthBytes); break;
    case 1: rows.SetSource1(zero, one, request.firstBit & 7); break;
    case 4:
    case 8: rows.SetSourceIndexed(format.kind, format.lookup); break;
    // Kind 0 sets nothing; BitBlt lets such a request through only when its code does not read the
    // source.
    default: break;
    }
}

int PatternRow(const BltRequest& request, int row)
{
    const RPBrush* brush = request.brush;
    if (brush == nullptr || brush->pPattern == nullptr || brush->cyPattern <= 0)
        return 0;
    return Wrap(brush->yOrigin + row, brush->cyPattern);
}

} // namespace

int32_t BitBlt(DeviceContext* dc, const BltRequest& request)
{
    Band band;
    SourceFormat format;
    if (!band.Bind(dc) || !ReadSource(request, format))
        return kCannotStart;
    Clip clip;
    // An empty intersection counts as done, not as a failure; the checks for an unusable band or
    // source have already passed.
    if (!ClipAxis(request.x, request.width, format.width, band.Width(), clip.x, clip.columns, clip.sourceX) ||
        !ClipAxis(request.y, request.height, format.height, band.Height(), clip.y, clip.rows, clip.sourceY))
        return kDone;

    uint32_t zero = request.foreground;
    uint32_t one = request.background;
    // A colour table with two or more entries overrides the request's colours for a one-bit
    // source. A shorter one is ignored, because entry 1 would lie beyond its end.
    if (format.kind == 1 && request.colourTable != nullptr && request.colourCount >= 2) {
        zero = TableEntry(request.colourTable, 0);
        one = TableEntry(request.colourTable, 1);
    }
    RopRows rows(request.code, request.forceProgram);
    if (rop3::ReadsPattern(request.code))
        SetPattern(request, clip, rows);
    SetSource(request, format, zero, one, rows);

    BITMAP_OBJ source = AttachBitmap(format.kind != 0 ? request.source : nullptr);
    const bool readsSource = format.kind != 0 && rop3::ReadsSource(request.code);
    for (int r = 0; r < clip.rows; ++r) {
        const int row = clip.y + r;
        // The first row is selected and later ones are stepped to, which works because the clipped
        // rows are consecutive.
        if (!(r == 0 ? band.Select(row) : band.Next()))
            break;
        const uint8_t* sourceRow = nullptr;
        if (readsSource) {
            // Starting at sourceY skips the source rows that were cut off above the band.
            source.SelectRow(static_cast<WORD>(clip.sourceY + r));
            sourceRow = source.GetRow(0);
        }
        // The band pointer is moved to its first pixel here, but the source offset is passed on in
        // pixels, since at 1 or 4 bits a pixel need not start on a byte.
        rows.Run(band.Plane(0) + clip.x, band.Stride(), sourceRow, static_cast<size_t>(clip.sourceX),
                 PatternRow(request, row), static_cast<size_t>(clip.columns));
    }
    return kDone;
}

} // namespace qx::render24
