// The engine's own text rendering into 1-bit surfaces.
#include "platform/gdi/brush.h"
#include "platform/gdi/clip.h"
#include "platform/gdi/rect_math.h"
#include "platform/gdi/string_object.h"
#include "platform/gdi/surface.h"
#include "platform/win/last_error.h"

#include <vector>

namespace qx::gdi {
namespace {

// A 1-bit surface's pixel for a colour: 1 (white) for light colours, 0 for dark ones.
int MonoBit(ULONG colour)
{
    // The three channels weigh the same, so the order of red and blue does not matter. Grey
    // 0x808080 sums to 384 and is just white; a pure 0x0000FF sums to 255 and is black.
    const ULONG sum = (colour & 0xFF) + ((colour >> 8) & 0xFF) + ((colour >> 16) & 0xFF);
    return sum >= 3 * 128 ? 1 : 0;
}

// ROP2 codes 1 to 16 as truth tables over (pen, destination).
int Rop2(ULONG rop2, int pen, int destination)
{
    // R2_COPYPEN is 13, so its table is 12, binary 1100: bits 2 and 3, those with pen 1, are set
    // and the result is the pen. The mask keeps the table to four bits for other values.
    const ULONG table = (rop2 - 1) & 0xF;
    return static_cast<int>((table >> (pen * 2 + destination)) & 1);
}

// Draws pixel by pixel through a list of clip rectangles. Plot checks no bounds, so the rectangles
// must already lie within the surface, as VisibleParts makes them. The surface is held by
// reference and must outlive the canvas.
class MonoCanvas {
public:
    MonoCanvas(Surface& surface, std::vector<RECTL> clip) : surface_(surface), clip_(std::move(clip)) {}

    void Fill(const RECTL& rect, int pen, ULONG rop2)
    {
        for (const RECTL& part : clip_) {
            const RECTL r = Intersect(rect, part);
            for (LONG y = r.top; y < r.bottom; ++y) {
                for (LONG x = r.left; x < r.right; ++x)
                    Plot(x, y, pen, rop2);
            }
        }
    }

    void Glyph(const GLYPHPOS& position, int pen, ULONG rop2)
    {
        const GLYPHBITS* bits = position.pgdf ? position.pgdf->pgb : nullptr;
        // A glyph without a definition or an image draws nothing, and the rest of the string goes
        // on.
        if (!bits)
            return;
        // ptlOrigin leads from the glyph's position on the baseline to the image's top left
        // corner, so a negative y puts the image above the baseline.
        const LONG left = position.ptl.x + bits->ptlOrigin.x;
        const LONG top = position.ptl.y + bits->ptlOrigin.y;
        const RECTL box{left, top, left + bits->sizlBitmap.cx, top + bits->sizlBitmap.cy};
        // Glyph rows are padded to whole bytes only: 10 pixels take 2 bytes.
        const size_t rowBytes = (static_cast<size_t>(bits->sizlBitmap.cx) + 7) / 8;
        const BYTE* rows = reinterpret_cast<const BYTE*>(bits) + offsetof(GLYPHBITS, aj);
        for (const RECTL& part : clip_) {
            const RECTL r = Intersect(box, part);
            for (LONG y = r.top; y < r.bottom; ++y) {
                const BYTE* row = rows + static_cast<size_t>(y - top) * rowBytes;
                for (LONG x = r.left; x < r.right; ++x) {
                    // Counted from the glyph's own left edge, not the clipped one, so a glyph cut
                    // by the clip keeps its shape. Column 10 is byte 1, mask 0x20.
                    const LONG column = x - left;
                    if (row[column >> 3] & (0x80 >> (column & 7)))
                        Plot(x, y, pen, rop2);
                }
            }
        }
    }

private:
    void Plot(LONG x, LONG y, int pen, ULONG rop2)
    {
        // Row follows lDelta, so the same y works for top-down and bottom-up surfaces.
        BYTE& byte = surface_.Row(y)[x >> 3];
        const BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
        const int result = Rop2(rop2, pen, (byte & mask) ? 1 : 0);
        byte = static_cast<BYTE>(result ? (byte | mask) : (byte & ~mask));
    }

    Surface& surface_;
    std::vector<RECTL> clip_;
};

// The clip's rectangles within the surface; empty when the clip cannot be read.
std::vector<RECTL> VisibleParts(CLIPOBJ* pco, const Surface& surface)
{
    const RECTL bounds = surface.Bounds();
    std::vector<RECTL> parts;
    if (!pco || pco->iDComplexity == DC_TRIVIAL) {
        parts.push_back(bounds);
    } else if (pco->iDComplexity == DC_RECT) {
        // A single rectangle is read straight from the CLIPOBJ; only a more complex clip has to be
        // one of the engine's own, found in the registry.
        parts.push_back(Intersect(pco->rclBounds, bounds));
    } else if (Clip* clip = Clip::Find(pco)) {
        for (const RECTL& r : clip->Rectangles())
            parts.push_back(Intersect(r, bounds));
    }
    std::erase_if(parts, IsEmpty);
    return parts;
}

// Only the solid colour is read, so a driver may pass a BRUSHOBJ of its own making, as drivers do
// for the black-on-white text they rasterise themselves.
bool SolidBrush(const BRUSHOBJ* pbo)
{
    return pbo && pbo->iSolidColor != kNotSolidColor;
}

void DrawExtraRectangles(MonoCanvas& canvas, const RECTL* extra, int pen, ULONG rop2)
{
    // The list ends at a rectangle of four zeros; a null list has no entries.
    for (; extra && !(extra->left == 0 && extra->top == 0 && extra->right == 0 && extra->bottom == 0); ++extra)
        canvas.Fill(*extra, pen, rop2);
}

BOOL TextOut(SURFOBJ* pso, STROBJ* pstro, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque, BRUSHOBJ* pboFore,
             BRUSHOBJ* pboOpaque, MIX mix)
{
    Surface* surface = Surface::Find(pso);
    StringObject* string = StringObject::Find(pstro);
    // Checked before the first pixel is drawn, so a call refused here leaves the surface as it
    // was.
    if (!surface || surface->iBitmapFormat != BMF_1BPP || !string || !SolidBrush(pboFore) ||
        (prclOpaque && !SolidBrush(pboOpaque))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MonoCanvas canvas(*surface, VisibleParts(pco, *surface));
    // The box goes down first because the glyphs must lie on top of it, and it is copied whatever
    // the mix says.
    if (prclOpaque)
        canvas.Fill(*prclOpaque, MonoBit(pboOpaque->iSolidColor), R2_COPYPEN);
    const int pen = MonoBit(pboFore->iSolidColor);
    // The low byte of the mix is the foreground operation; the background one above it is not
    // used.
    const ULONG rop2 = mix & 0xFF;
    for (const GLYPHPOS& glyph : string->Glyphs())
        canvas.Glyph(glyph, pen, rop2);
    DrawExtraRectangles(canvas, prclExtra, pen, rop2);
    return TRUE;
}

} // namespace
} // namespace qx::gdi

// The font and the brush origin stay unnamed: images and positions come from the string object,
// and a solid colour has no pattern to align.
extern "C" BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ*, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                           BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL*, MIX mix)
{
    return qx::CatchToLastError<BOOL>(FALSE, [&] {
        return qx::gdi::TextOut(pso, pstro, pco, prclExtra, prclOpaque, pboFore, pboOpaque, mix);
    });
}
