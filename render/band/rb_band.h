#pragma once
// One band's recorder. The drawing exports cut every primitive into the bands it touches
// and call these with coordinates already inside the band. A list band encodes them as
// op bytes; an engine band draws them at once into a target bitmap.
#include <cstdint>

#include "render/rpl_format.h"

struct RELineSegment;

namespace qx::render {

// A brush, bitmap or image: a list id (0 none, kRPLPlainColour + RGB a plain colour), or in
// engine mode the address of the object's record.
using RBRef = uintptr_t;

class RBBand {
public:
    RBBand(WORD firstRow, WORD lastRow) : firstRow_(firstRow), lastRow_(lastRow) {}
    virtual ~RBBand() = default;
    RBBand(const RBBand&) = delete;
    RBBand& operator=(const RBBand&) = delete;

    virtual void SetRopBrush(BYTE /*rop3*/, RBRef /*brush*/) {}
    virtual void SetColors(BYTE /*backgroundMode*/, DWORD /*foreground*/, DWORD /*background*/) {}
    virtual void SetLineStyle(BYTE /*penStyle*/, const _tagKVPENSTYLE* /*dashes*/) {}
    virtual void MoveTo(SHORT /*y*/, SHORT /*x*/) {}
    virtual void SetSpanEnd(SHORT /*x*/) {}
    virtual void ScanLine(SHORT /*y*/, SHORT /*x*/, SHORT /*spanEnd*/) {}
    virtual void FillRect(SHORT /*top*/, SHORT /*left*/, SHORT /*bottom*/, SHORT /*right*/) {}
    virtual void LineTo(SHORT /*x0*/, SHORT /*y0*/, SHORT /*x1*/, SHORT /*y1*/) {}
    virtual void BltBitmap(SHORT /*x*/, SHORT /*y*/, RBRef /*bitmap*/, WORD /*factor*/) {}
    virtual void DrawImage(SHORT /*x*/, SHORT /*y*/, RBRef /*image*/) {}
    virtual void DrawLineSegment(const RELineSegment& /*line*/) {}
    virtual void SetStyleState(WORD /*position*/) {}
    virtual void ResetBatch() {}

    WORD FirstRow() const { return firstRow_; }
    WORD LastRow() const { return lastRow_; }

protected:
    WORD firstRow_;
    WORD lastRow_;
};

} // namespace qx::render
