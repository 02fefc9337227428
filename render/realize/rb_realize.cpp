// RBRealizeObject: logical pens and brushes into the physical form the recording calls use.
// A physical brush is the template of its brush record; pattern brushes carry their 8 × 8
// pattern as an embedded bitmap object, turned a quarter turn on rotated pages.
#include <cstring>

#include "render/bitmap/bitmap_object.h"
#include "render/buffer/render_buffer.h"
#include "render/rb_exports.h"
#include "render/rb_status.h"

namespace qx::render {
namespace {

// Fills the caller's physical pens, brushes and fonts from logical ones and reports their sizes.
// RBRealizeObject finds the render buffer when it has a logical object to realize, then dispatches
// on the style; brushes go to RealizeBrush, which has FillMono or FillRgb copy a pattern's pixels.
// A missing logical or physical object makes the call a mere size query. A pattern brush owns its
// bitmap until a call with the negative style frees it.
constexpr SHORT kStylePen = 1;
constexpr SHORT kStyleBrush = 2;
constexpr SHORT kStyleFont = 6;
constexpr DWORD kFontSize = 101;
constexpr DWORD kLogFontBytes = 92;
constexpr WORD kMaxHatch = 5;

// Larger sources are accepted, but only their top left 8 × 8 pixels are used. Other combinations
// of planes and depth are refused.
bool PatternSource(const BITMAP_DESC* source)
{
    return source != nullptr && source->bmBits != nullptr && source->bmWidth >= 8 && source->bmHeight >= 8 &&
           ((source->bmPlanes == 1 && source->bmBitsPixel == 1) || (source->bmPlanes == 3 && source->bmBitsPixel == 8));
}

// Pattern row r of a 1-bit source: the inverted first byte of each row, or on a rotated
// page the bits of column r gathered from the 8 rows.
void FillMono(RBBitmapObject& pattern, const BITMAP_DESC& source, bool rotated)
{
    BYTE rows[8];
    for (int r = 0; r < 8; ++r)
        rows[r] = static_cast<BYTE>(~source.bmBits[r * source.bmWidthBytes]);
    for (int r = 0; r < 8; ++r) {
        BYTE value = rows[r];
        // A clockwise quarter turn: source row i supplies bit i, so the top row ends up in the
        // rightmost column. A lone top left pixel (0x80 in row 0) becomes 0x01 in row 0.
        if (rotated) {
            value = 0;
            for (int i = 0; i < 8; ++i)
                if (rows[i] & (0x80 >> r))
                    value |= static_cast<BYTE>(1 << i);
        }
        pattern.Pixels()[r * pattern.RowBytes()] = value;
    }
}

void FillRgb(RBBitmapObject& pattern, const BITMAP_DESC& source, bool rotated)
{
    const DWORD rowStride = 3 * DWORD{source.bmWidthBytes};
    for (int r = 0; r < 8; ++r)
        for (int plane = 0; plane < 3; ++plane) {
            BYTE* out = pattern.Pixels() + (r * 3 + plane) * pattern.RowBytes();
            for (int c = 0; c < 8; ++c) {
                // Rotated: source column r, read from the bottom row upwards.
                const int row = rotated ? 7 - c : r;
                // The same clockwise turn as in FillMono: source pixel (0,0) lands in row 0,
                // column 7.
                const int column = rotated ? r : c;
                out[c] = source.bmBits[row * rowStride + plane * source.bmWidthBytes + column];
            }
        }
}

DWORD RealizeBrush(RenderBuffer* buffer, const RPLLogBrush* logical, RBPhysBrush* brush, bool remove)
{
    if (remove) {
        // Only pattern brushes own anything. Clearing the pointer makes a second removal harmless.
        if (brush != nullptr && brush->record.brush.wStyle == kBrushPattern && brush->pattern != nullptr) {
            brush->pattern->Release();
            delete brush->pattern;
            brush->pattern = nullptr;
        }
        return sizeof(RBPhysBrush);
    }
    // Nothing is written for a size query. Past this point the brush is overwritten without
    // releasing what it held, so a live pattern brush has to be removed first.
    if (logical == nullptr || brush == nullptr)
        return sizeof(RBPhysBrush);
    *brush = RBPhysBrush{};
    brush->record.brush = *logical;
    const bool rotated = buffer != nullptr && buffer->Page().bRotated != 0;
    if (logical->wStyle == kBrushPattern) {
        const BITMAP_DESC* source = RBPatternSourceOf(*logical);
        // The record carries no address: its colour field gets the pattern's id when written.
        std::memset(brush->record.brush.abRest, 0, sizeof brush->record.brush.abRest);
        // Only pattern brushes need a render buffer. After a refusal the brush keeps the pattern
        // style with a null pattern, which removal tolerates.
        if (buffer == nullptr || !PatternSource(source))
            return 0;
        auto pattern = RBBitmapObject::Create(0, source->bmBitsPixel, source->bmPlanes, 0, 0, 8, 8, 0, nullptr,
                                              *buffer, true);
        if (pattern == nullptr || !pattern->HasRecord())
            return 0;
        if (source->bmPlanes == 1)
            FillMono(*pattern, *source, rotated);
        else
            FillRgb(*pattern, *source, rotated);
        // Ownership passes to the brush only once the pattern is filled; on the earlier returns
        // the smart pointer still frees it.
        brush->pattern = pattern.release();
    } else if (logical->wStyle == kBrushHatched) {
        WORD hatch = logical->wHatch > kMaxHatch ? WORD{4} : logical->wHatch;
        // Flipping the low bit swaps 0 with 1 and 2 with 3. Hatches 4 and 5 stay as they are, and
        // so does an out-of-range 7, which has already become 4.
        if (rotated && hatch <= 3)
            hatch ^= 1; // horizontal with vertical, forward with backward diagonal
        brush->record.brush.wHatch = hatch;
    }
    return sizeof(RBPhysBrush);
}

} // namespace
} // namespace qx::render

using namespace qx::render;

extern "C" DWORD RBRealizeObject(RBDEVICE* handle, void* target, SHORT style, void* logicalObject,
                                 void* physicalObject, const TEXTXFORM* /*xform*/)
{
    try {
        const bool remove = style < 0;
        if (remove)
            style = static_cast<SHORT>(-style);
        RenderBuffer* buffer = nullptr;
        // Size queries and removals that pass no logical object skip the target, so they work even
        // where none can be selected.
        if (logicalObject != nullptr && handle != nullptr) {
            DeviceContext* dc = nullptr;
            if (RBSelectTarget(handle, target, &dc, &buffer) < 0)
                return 0;
        }
        switch (style) {
        case kStylePen: {
            if (!remove && logicalObject != nullptr && physicalObject != nullptr) {
                auto* pen = static_cast<RBPhysPen*>(physicalObject);
                *pen = RBPhysPen{};
                std::memcpy(&pen->pen, logicalObject, sizeof pen->pen);
                // The pen carries a solid brush of its own colour. It owns no bitmap, so removing
                // a pen has nothing to free.
                pen->brush.record.brush.wStyle = kBrushSolid;
                pen->brush.record.brush.dwColour = pen->pen.colour;
            }
            return sizeof(RBPhysPen);
        }
        case kStyleBrush:
            return RealizeBrush(buffer, static_cast<const RPLLogBrush*>(logicalObject),
                                static_cast<RBPhysBrush*>(physicalObject), remove);
        case kStyleFont: {
            if (!remove && logicalObject != nullptr && physicalObject != nullptr) {
                auto* font = static_cast<BYTE*>(physicalObject);
                // The logical font fills bytes 1 to 92; byte 0 and the last eight bytes stay 0.
                std::memset(font, 0, kFontSize);
                std::memcpy(font + 1, logicalObject, kLogFontBytes);
            }
            // The page learns the font size on each font call with a page, queries and removals
            // included.
            if (handle != nullptr && handle->page != nullptr)
                handle->page->FontSize() = kFontSize;
            return kFontSize;
        }
        default:
            return 0;
        }
    } catch (...) {
        // No exception may cross the C interface, so a throw is reported as a refusal.
        return 0;
    }
}
