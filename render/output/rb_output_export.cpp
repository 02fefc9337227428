// The drawing exports that record lines and fills: RBOutput and RBPixel.
#include "render/buffer/render_buffer.h"
#include "render/output/rb_draw_setup.h"
#include "render/rb_exports.h"
#include "render/rb_status.h"

using namespace qx::render;

namespace {

// RBPixel returns this on failure. Its other result, 1, covers a drawn pixel as well as one that
// was left out.
constexpr DWORD kPixelFailed = 0x80000000;

// Tolerates a null handle or page because the catch blocks call it with whatever the caller passed
// in.
DeviceContext* PageDc(RBDEVICE* handle)
{
    return handle != nullptr && handle->page != nullptr ? handle->page->Dc() : nullptr;
}

} // namespace

extern "C" WORD RBOutput(RBDEVICE* handle, void* target, WORD style, WORD count, const KVPOINT* points, void* pen,
                         void* brush, const DRAWMODE* drawMode, const KVRECT* clip, const _tagKVPENSTYLE* penStyle,
                         const void* counts, void* osDC)
{
    // Null points are accepted with a count of 0, as the begin and end scan styles carry none.
    if (points == nullptr && count != 0)
        return kOutputRefused;
    try {
        const RBOutputArgs args{handle, target, style, count, points, static_cast<RBPhysPen*>(pen),
                                static_cast<RBPhysBrush*>(brush), drawMode, clip, penStyle,
                                static_cast<const DWORD*>(counts), osDC};
        return RBOutputRecord(args);
    } catch (...) {
        RBSetError(PageDc(handle), kRBFault);
        return kOutputFailed;
    }
}

// Draws one source pixel as a block of width by height page pixels, one line per block row.
// Position (3,4) at size 2 by 2 covers columns 6 and 7 of rows 8 and 9.
extern "C" DWORD RBPixel(RBDEVICE* handle, void* target, SHORT x, SHORT y, DWORD colour, const DRAWMODE* drawMode,
                         WORD width, WORD height)
{
    if (drawMode == nullptr)
        return 1;
    try {
        DeviceContext* dc = nullptr;
        RenderBuffer* buffer = nullptr;
        if (RBSelectTarget(handle, target, &dc, &buffer) < 0 || !buffer->Usable())
            return kPixelFailed;
        const PAGESTUFFtag& page = buffer->Page();
        const int x0 = x * width, y0 = y * height;
        // The block is drawn whole or not at all: if a part of it lies off the page, nothing is
        // recorded and the call still counts as done.
        if (height == 0 || x0 < 0 || x0 + width > page.sWidth || y0 < 0 || y0 + height > page.wRows)
            return 1;
        const bool rotated = page.bRotated != 0;
        for (int i = 0; i < height; ++i) {
            const int row = rotated ? x0 : y0 + i;
            // The band is looked up again for each line, since the rows of a tall block may lie in
            // different bands.
            RBBand* band = buffer->GetBand(static_cast<WORD>(row / page.wBandHeight));
            if (band == nullptr || RBFailed(dc))
                return kPixelFailed;
            band->SetColors(static_cast<BYTE>(drawMode->bkMode), colour, drawMode->bkColor);
            band->SetRopBrush(RBRop3OfRop2(drawMode->Rop2), 0);
            // Resets the line style, so that a style left by an earlier pen does not break up the
            // pixel.
            band->SetLineStyle(0, nullptr);
            if (rotated) {
                // Block rows become columns counted from the right: with 300 rows, y 8 is column
                // 291.
                const auto column = static_cast<SHORT>(page.wRows - (y0 + i) - 1);
                band->LineTo(column, static_cast<SHORT>(x0), column, static_cast<SHORT>(x0 + width));
            } else {
                band->LineTo(static_cast<SHORT>(x0), static_cast<SHORT>(row), static_cast<SHORT>(x0 + width),
                             static_cast<SHORT>(row));
            }
        }
        return 1;
    } catch (...) {
        RBSetError(PageDc(handle), kRBFault);
        return kPixelFailed;
    }
}
