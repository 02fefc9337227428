/*
 * Draws band operations straight into a target bitmap through a render engine that the band owns
 * until its destructor. Create opens the engine and then calls Retarget, which starts direct mode
 * on the bitmap and can run again when the size changes. The operations keep position, span end
 * and pen style in the band and hand them to the engine. They return nothing, so the status of a
 * drawing call goes to the buffer's device context.
 */
#include "render/band/engine_band.h"

#include <new>

#include "render/buffer/render_buffer.h"
#include "render/bitmap/bitmap_object.h"
#include "render/output/rb_clip_line.h"
#include "render/rb_status.h"
#include "render/rpl_playback.h"

namespace qx::render {

RBEngineBand::RBEngineBand(RenderBuffer& buffer, RenderEngine* engine, WORD lastRow)
    : RBBand(0, lastRow), buffer_(buffer), engine_(engine), width_(static_cast<SHORT>(buffer.Width())),
      height_(static_cast<SHORT>(lastRow + 1))
{
}

std::unique_ptr<RBBand> RBEngineBand::Create(RenderBuffer& buffer)
{
    RenderEngine* engine = nullptr;
    const void* palette = buffer.Owner() != nullptr ? buffer.Owner()->data : nullptr;
    const int32_t status = REOpenPage(nullptr, &engine, buffer.Mode(), palette, buffer.Dc(), &buffer.Page(), 0);
    RBSetError(buffer.Dc(), status);
    if (status < 0 || engine == nullptr)
        return nullptr;
    const WORD rows = buffer.Rows();
    // With 0 rows the subtraction would turn into 65535 as a WORD, so the last row is held at 0.
    std::unique_ptr<RBEngineBand> band(
        new (std::nothrow) RBEngineBand(buffer, engine, static_cast<WORD>(rows > 0 ? rows - 1 : 0)));
    if (band == nullptr) {
        // No band exists to close the engine in its destructor, so it has to be closed here.
        RECloseEngine(engine);
        return nullptr;
    }
    band->Retarget(buffer.target, static_cast<SHORT>(buffer.Width()), static_cast<SHORT>(rows));
    return band;
}

RBEngineBand::~RBEngineBand()
{
    RECloseEngine(engine_);
}

// The stored size is also the clip rectangle of LineTo, so it must change together with the
// engine's target.
void RBEngineBand::Retarget(BITMAP_DESC* target, SHORT width, SHORT height)
{
    width_ = width;
    height_ = height;
    lastRow_ = static_cast<WORD>(height > 0 ? height - 1 : 0);
    RBSetError(buffer_.Dc(), REDirectBegin(engine_, target, width, height));
}

RBRef RBEngineBand::PutBrush(RenderBuffer& buffer, RBPhysBrush& brush)
{
    // An id is valid for one buffer serial only. A brush seen again under the same serial keeps
    // its id and header; a new serial gives it fresh ones.
    if (brush.serial != buffer.Serial() || brush.id == 0) {
        brush.id = buffer.NextId();
        brush.serial = buffer.Serial();
        brush.record.hdr = {brush.id, kRPLBrush, buffer.BandCount(), sizeof(RPLBrushRecord)};
    }
    // The reference is the brush's address, not its id, so the brush must stay alive and in place
    // while the reference is in use.
    return reinterpret_cast<RBRef>(&brush);
}

void RBEngineBand::SetRopBrush(BYTE rop3, RBRef brushRef)
{
    REDirectSetRop(engine_, rop3);
    // A zero reference changes the ROP alone and leaves the engine's brush selected.
    if (brushRef == 0)
        return;
    const auto* brush = reinterpret_cast<const RBPhysBrush*>(brushRef);
    const BYTE* pattern = brush->pattern != nullptr ? brush->pattern->Record() : nullptr;
    RBSetError(buffer_.Dc(), REDirectSelectBrush(engine_, &brush->record, pattern));
}

void RBEngineBand::SetColors(BYTE backgroundMode, DWORD foreground, DWORD background)
{
    REDirectSetColours(engine_, backgroundMode, foreground, background);
}

void RBEngineBand::SetLineStyle(BYTE penStyle, const _tagKVPENSTYLE* /*dashes*/)
{
    // Kept as well as passed on, because LineTo needs it for RESetupLine.
    penStyle_ = penStyle;
    REDirectSetPenStyle(engine_, penStyle);
}

void RBEngineBand::SetSpanEnd(SHORT x)
{
    spanEnd_ = x;
    REDirectSetPosition(engine_, y_, x_, spanEnd_);
}

void RBEngineBand::ScanLine(SHORT y, SHORT x, SHORT spanEnd)
{
    y_ = y;
    x_ = x;
    spanEnd_ = spanEnd;
    REDirectSetPosition(engine_, y, x, spanEnd);
    // spanEnd is exclusive: x = 10 and spanEnd = 20 fill 10 pixels of one row.
    RBSetError(buffer_.Dc(), REDirectFillRect(engine_, static_cast<WORD>(spanEnd - x), 1));
}

void RBEngineBand::FillRect(SHORT top, SHORT left, SHORT bottom, SHORT right)
{
    y_ = top;
    x_ = left;
    REDirectSetPosition(engine_, top, left, spanEnd_);
    RBSetError(buffer_.Dc(), REDirectFillRect(engine_, static_cast<WORD>(right - left), static_cast<WORD>(bottom - top)));
}

void RBEngineBand::LineTo(SHORT x0, SHORT y0, SHORT x1, SHORT y1)
{
    const KVRECT band{0, 0, width_, height_};
    // A true result ends the call before the stored position or the engine is touched.
    if (RBClipLine(x0, y0, x1, y1, band))
        return;
    y_ = y0;
    x_ = x0;
    REDirectSetPosition(engine_, y0, x0, spanEnd_);
    RELineSegment line;
    RESetupLine(x0, y0, x1, y1, line, penStyle_);
    RBSetError(buffer_.Dc(), REDirectDrawLine(engine_, line));
}

// Takes a segment already set up by the caller, so neither RBClipLine nor the band's pen style is
// applied here.
void RBEngineBand::DrawLineSegment(const RELineSegment& line)
{
    y_ = line.y1;
    x_ = line.x1;
    REDirectSetPosition(engine_, line.y1, line.x1, spanEnd_);
    RBSetError(buffer_.Dc(), REDirectDrawLine(engine_, line));
}

void RBEngineBand::BltBitmap(SHORT x, SHORT y, RBRef bitmap, WORD /*factor*/)
{
    y_ = y;
    x_ = x;
    REDirectSetPosition(engine_, y, x, spanEnd_);
    // Here the reference is the address of the bitmap's bytes, whereas a list band takes a record
    // id.
    RBSetError(buffer_.Dc(), REDirectBltBitmap(engine_, reinterpret_cast<const BYTE*>(bitmap)));
}

void RBEngineBand::DrawImage(SHORT x, SHORT y, RBRef image)
{
    y_ = y;
    x_ = x;
    REDirectSetPosition(engine_, y, x, spanEnd_);
    RBSetError(buffer_.Dc(), REDirectDrawImage(engine_, reinterpret_cast<const BYTE*>(image)));
}

void RBEngineBand::SetStyleState(WORD position)
{
    REDirectSetStylePosition(engine_, position);
}

} // namespace qx::render
