/*
 * Encodes drawing calls for one band as op bytes and hands them to the buffer as records. A call
 * reserves room for the most bytes it can need, then appends ops, leaving out state that the
 * members mirroring the player already hold. When a record is full, Reserve ends it with the id of
 * a continuation, and the mirrored state carries on across the boundary. Consecutive spans or
 * glyphs share one op whose count is patched in place, so an op written between them has to end
 * the batch. The destructor adds the end op and flushes the last record.
 */
#include "render/band/list_band.h"

#include "render/buffer/render_buffer.h"
#include "render/rb_status.h"
#include "render/rpl_playback.h"

namespace qx::render {
namespace {

bool FitsByte(int value)
{
    return value >= -128 && value <= 127;
}

BYTE PackSteps(const RELineSegment& line)
{
    // Each step of -1, 0 or 1 becomes 0, 1 or 2 in two bits. Steps of 1, 1, 1 and 0 pack to 2, 2,
    // 2 and 1, which is 0xA9.
    const auto field = [](SHORT value) { return static_cast<BYTE>((value + 1) & 3); };
    return static_cast<BYTE>(field(line.stepX) << 6 | field(line.stepY) << 4 | field(line.sliceX) << 2 |
                             field(line.sliceY));
}

} // namespace

// The threshold stays 5 bytes under the budget to leave room for the op byte and 4-byte id that
// link to a continuation. A budget of 2638 gives 2633.
RBListBand::RBListBand(RenderBuffer& buffer, WORD index)
    : RBBand(static_cast<WORD>(index * buffer.Page().wBandHeight), 0), buffer_(buffer),
      recordId_(buffer.NextId()), ops_(buffer.Dc()), threshold_(buffer.OpBudget() - 5u)
{
    const WORD height = index + 1 == buffer.BandCount() ? buffer.Page().wLastBandHeight : buffer.Page().wBandHeight;
    lastRow_ = static_cast<WORD>(firstRow_ + height - 1);
}

RBListBand::~RBListBand()
{
    // After a failure nothing more is recorded. Otherwise the end op must go in before the flush,
    // which empties the buffer.
    if (!RBFailed(buffer_.Dc())) {
        EndOps();
        FlushRecord();
    }
}

// Must run before an op's first byte, with the op's full size, so that no op is split between
// records. Callers announce the worst case, so counted_ can exceed the bytes really written.
int RBListBand::Reserve(WORD bytes)
{
    counted_ += bytes;
    if (counted_ < threshold_)
        return 1;
    // The new id is taken before the flush because the record being closed has to end with it.
    const DWORD next = buffer_.NextId();
    ops_.Put8(rplop::kSelect32);
    ops_.Put32(next);
    FlushRecord();
    // The open batch's count went out with the flushed bytes and can no longer be patched.
    Forget();
    continued_ = true;
    recordId_ = next;
    counted_ = bytes + sizeof(RPLBandHeader);
    return 0;
}

void RBListBand::FlushRecord()
{
    RPLBandHeader header{};
    header.hdr.dwId = recordId_;
    header.hdr.wType = continued_ ? kRPLBandContinuation : kRPLBand;
    header.hdr.wBand = static_cast<WORD>(firstRow_ / buffer_.Page().wBandHeight);
    header.hdr.dwLength = sizeof header + ops_.Used();
    header.wFirstRow = firstRow_;
    header.wLastRow = lastRow_;
    header.wOpBytes = static_cast<WORD>(ops_.Used());
    // The header opens the record and the op bytes follow as its second part, only if the header
    // was accepted.
    if (buffer_.PutRecord(true, &header, sizeof header))
        buffer_.PutRecord(false, ops_.Data(), static_cast<WORD>(ops_.Used()));
    ops_.Clear();
}

void RBListBand::Register(BYTE shortOp, BYTE longOp, SHORT& reg, SHORT value)
{
    if (value == reg)
        return;
    // The player's registers are 16 bits wide: the difference wraps as theirs does.
    const int delta = static_cast<SHORT>(static_cast<WORD>(static_cast<WORD>(value) - static_cast<WORD>(reg)));
    // The short form is 2 bytes with a signed difference, the long one 3 bytes with the value
    // itself. From 0, 127 is short and 128 is long; from 32767 to -32768 the wrapped difference is
    // 1, so it is short.
    if (FitsByte(delta)) {
        ops_.Put8(shortOp);
        ops_.Put8(static_cast<BYTE>(delta));
    } else {
        ops_.Put8(longOp);
        ops_.Put16(static_cast<WORD>(value));
    }
    reg = value;
    Forget();
}

void RBListBand::Move(SHORT y, SHORT x)
{
    Register(rplop::kAddY, rplop::kSetY, y_, y);
    Register(rplop::kAddX, rplop::kSetX, x_, x);
}

void RBListBand::StartBatch(Batch kind, BYTE op, WORD countBytes)
{
    ops_.Put8(op);
    // Remembers where the count lies, before it is written, for CountUp to patch. The count starts
    // at 1 because the caller appends the first entry right after this.
    batchOffset_ = ops_.Used();
    if (countBytes == 2)
        ops_.Put16(1);
    else
        ops_.Put8(1);
    batchCount_ = 1;
    batchKind_ = kind;
    batchNumber_ = buffer_.BatchNumber();
}

void RBListBand::CountUp()
{
    // Callers check the limit first: 0xFFFF for the two-byte span count, 255 for the one-byte
    // glyph count.
    ++batchCount_;
    if (batchKind_ == Batch::Scan) {
        const BYTE count[2] = {static_cast<BYTE>(batchCount_), static_cast<BYTE>(batchCount_ >> 8)};
        ops_.Patch(batchOffset_, count, 2);
    } else {
        const BYTE count = static_cast<BYTE>(batchCount_);
        ops_.Patch(batchOffset_, &count, 1);
    }
}

void RBListBand::SetRopBrush(BYTE rop3, RBRef brushRef)
{
    Reserve(7);
    const auto brush = static_cast<DWORD>(brushRef);
    // A zero brush means no change of brush, so only the ROP is compared then.
    if (brush != 0 && brush != brush_) {
        // The combined op takes 4 bytes but has a 16-bit id field. Id 0x10000 no longer fits and
        // needs separate ROP and select ops, 7 bytes in all.
        if (rop3 != rop_ && brush < 0x10000) {
            ops_.Put8(rplop::kRopBrush);
            ops_.Put8(rop3);
            ops_.Put16(static_cast<WORD>(brush));
        } else {
            if (rop3 != rop_) {
                ops_.Put8(rplop::kRop);
                ops_.Put8(rop3);
            }
            ops_.Put8(rplop::kSelect32);
            ops_.Put32(brush);
        }
        brush_ = brush;
    } else if (rop3 != rop_) {
        ops_.Put8(rplop::kRop);
        ops_.Put8(rop3);
    } else {
        return;
    }
    rop_ = rop3;
    Forget();
}

void RBListBand::SetColors(BYTE backgroundMode, DWORD foreground, DWORD background)
{
    if (backgroundMode == backgroundMode_ && foreground == foreground_ && background == background_)
        return;
    Reserve(11);
    ops_.Put8(rplop::kColours);
    ops_.Put16(backgroundMode);
    ops_.Put32(foreground);
    ops_.Put32(background);
    backgroundMode_ = backgroundMode;
    foreground_ = foreground;
    background_ = background;
    brush_ = 0; // the player forgets its brush with new colours
    Forget();
}

void RBListBand::SetLineStyle(BYTE penStyle, const _tagKVPENSTYLE* dashes)
{
    if (penStyle != penStyle_) {
        Reserve(2);
        ops_.Put8(rplop::kPenStyle);
        ops_.Put8(penStyle);
        penStyle_ = penStyle;
        Forget();
    }
    if (dashes != nullptr) {
        // An upper bound for the 5 + 4 * wCount bytes written below: 2 dashes reserve 20 and write
        // 13.
        const DWORD size = 4 * (DWORD{dashes->wCount} + 3);
        // A style that cannot fit one record is not recorded; the band keeps its pen style.
        if (size + sizeof(RPLBandHeader) >= threshold_)
            return;
        Reserve(static_cast<WORD>(size));
        ops_.Put8(rplop::kUserStyle);
        ops_.Put16(dashes->wStyle);
        ops_.Put16(dashes->wCount);
        ops_.Append(dashes->adwDashes, 4 * DWORD{dashes->wCount});
        dashes_ = true;
        Forget();
    } else if (dashes_) {
        Reserve(1);
        ops_.Put8(rplop::kDropUserStyle);
        dashes_ = false;
        Forget();
    }
}

void RBListBand::MoveTo(SHORT y, SHORT x)
{
    Reserve(6);
    Move(y, x);
}

void RBListBand::SetSpanEnd(SHORT x)
{
    Reserve(3);
    Register(rplop::kAddSpanEnd, rplop::kSetSpanEnd, spanEnd_, x);
}

void RBListBand::ScanLine(SHORT y, SHORT x, SHORT spanEnd)
{
    const bool open = batchKind_ == Batch::Scan && batchNumber_ == buffer_.BatchNumber() && batchCount_ < 0xFFFF;
    // The room is tested before Reserve, because a continuation started there would leave CountUp
    // without a count to patch. Otherwise a new op is begun, with 3 more bytes for its code and
    // count.
    if (open && counted_ + 6 < threshold_) {
        Reserve(6);
        CountUp();
    } else {
        Reserve(9);
        StartBatch(Batch::Scan, rplop::kScanList, 2);
    }
    ops_.Put16(static_cast<WORD>(y));
    ops_.Put16(static_cast<WORD>(x));
    ops_.Put16(static_cast<WORD>(spanEnd));
}

void RBListBand::FillRect(SHORT top, SHORT left, SHORT bottom, SHORT right)
{
    // Two long register moves take 6 bytes and the larger rectangle op takes 5.
    Reserve(6 + 5);
    Move(top, left);
    const int height = bottom - top;
    const int width = right - left;
    if (height >= 0 && height <= 255 && width >= 0 && width <= 255) {
        ops_.Put8(rplop::kRectSmall);
        ops_.Put8(static_cast<BYTE>(height));
        ops_.Put8(static_cast<BYTE>(width));
    } else {
        ops_.Put8(rplop::kRect);
        ops_.Put16(static_cast<WORD>(height));
        ops_.Put16(static_cast<WORD>(width));
    }
    Forget();
}

void RBListBand::LineTo(SHORT x0, SHORT y0, SHORT x1, SHORT y1)
{
    Reserve(6 + 5);
    Move(y0, x0);
    const int dy = y1 - y0;
    const int dx = x1 - x0;
    if (FitsByte(dy) && FitsByte(dx)) {
        ops_.Put8(rplop::kLineBy);
        ops_.Put8(static_cast<BYTE>(dy));
        ops_.Put8(static_cast<BYTE>(dx));
    } else {
        ops_.Put8(rplop::kLine);
        ops_.Put16(static_cast<WORD>(y1));
        ops_.Put16(static_cast<WORD>(x1));
    }
    // Drawing leaves the player's position at the line's end, so the mirror follows; a move to
    // that point then writes nothing.
    y_ = y1;
    x_ = x1;
    Forget();
}

void RBListBand::BltBitmap(SHORT x, SHORT y, RBRef bitmap, WORD factor)
{
    Reserve(6 + 8);
    Move(y, x);
    ops_.Put8(rplop::kSelect32);
    // The reference is a record id here. It is written for every blit, without comparing it to an
    // earlier selection.
    ops_.Put32(static_cast<DWORD>(bitmap));
    ops_.Put8(rplop::kBlt);
    ops_.Put16(factor);
    Forget();
}

void RBListBand::DrawImage(SHORT x, SHORT y, RBRef image)
{
    Reserve(6 + 6);
    Move(y, x);
    ops_.Put8(rplop::kSelect32);
    ops_.Put32(static_cast<DWORD>(image));
    ops_.Put8(rplop::kImage);
    Forget();
}

void RBListBand::DrawLineSegment(const RELineSegment& line)
{
    Reserve(6 + 20);
    Move(line.y1, line.x1);
    ops_.Put8(rplop::kLineSegment);
    ops_.Put8(PackSteps(line));
    // Nine words follow the two leading bytes, which makes the 20 reserved. The end point is
    // stored relative to the start.
    for (SHORT value : {line.runs, line.initialError, line.errorDown, line.errorUp, line.firstRun, line.lastRun,
                        line.runLength, static_cast<SHORT>(line.x2 - line.x1), static_cast<SHORT>(line.y2 - line.y1)})
        ops_.Put16(static_cast<WORD>(value));
    Forget();
}

void RBListBand::SetStyleState(WORD position)
{
    Reserve(3);
    ops_.Put8(rplop::kStylePosition);
    ops_.Put16(position);
    Forget();
}

void RBListBand::SelectObject(DWORD id)
{
    if (id == selected_)
        return;
    Reserve(5);
    ops_.Put8(rplop::kSelect32);
    ops_.Put32(id);
    selected_ = id;
    Forget();
}

void RBListBand::PutGlyphRun(BYTE glyph, DWORD glyphSet, const KVPOINT& position)
{
    const int dy = position.y - y_;
    const int dx = position.x - x_;
    const bool open = batchKind_ == Batch::Glyph && batchNumber_ == buffer_.BatchNumber();
    // A run goes on only with the same glyph set and batch number, a free count and signed-byte
    // steps. Otherwise the position is set by MoveTo, and the first entry has steps of 0.
    if (!open || glyphSet != selected_ || batchCount_ >= 255 || !FitsByte(dy) || !FitsByte(dx)) {
        SelectObject(glyphSet);
        MoveTo(position.y, position.x);
        Reserve(5);
        StartBatch(Batch::Glyph, rplop::kGlyphRun, 1);
        ops_.Put8(0);
        ops_.Put8(0);
    } else {
        if (counted_ + 3 < threshold_) {
            Reserve(3);
            CountUp();
        } else {
            // The run restarts in the continuation record without a move, since the position
            // carries over and the steps computed above still hold.
            Reserve(5);
            StartBatch(Batch::Glyph, rplop::kGlyphRun, 1);
        }
        ops_.Put8(static_cast<BYTE>(dy));
        ops_.Put8(static_cast<BYTE>(dx));
    }
    ops_.Put8(static_cast<BYTE>(glyph - 1));
    // The entry's steps moved the player here, so the mirror is set directly; Register would write
    // an extra op and end the run.
    y_ = position.y;
    x_ = position.x;
}

void RBListBand::PutGlyph(BYTE glyph, DWORD glyphSet, const KVPOINT& position)
{
    SelectObject(glyphSet);
    MoveTo(position.y, position.x);
    Reserve(2);
    ops_.Put8(rplop::kGlyph);
    ops_.Put8(static_cast<BYTE>(glyph - 1));
    Forget();
}

void RBListBand::EndOps()
{
    // This can itself start a continuation, which then holds nothing but the end op.
    Reserve(1);
    ops_.Put8(rplop::kEndBand);
}

} // namespace qx::render
