#pragma once
// The recorder of one band of a page buffer: encodes band operations as RPL op bytes,
// skipping what would not change the band state, choosing short forms, batching spans and
// glyphs, and going on in a continuation record when the band's record budget is spent.
#include "render/band/op_buffer.h"
#include "render/band/rb_band.h"

namespace qx::render {

class RenderBuffer;

class RBListBand final : public RBBand {
public:
    RBListBand(RenderBuffer& buffer, WORD index);
    ~RBListBand() override;

    void SetRopBrush(BYTE rop3, RBRef brush) override;
    void SetColors(BYTE backgroundMode, DWORD foreground, DWORD background) override;
    void SetLineStyle(BYTE penStyle, const _tagKVPENSTYLE* dashes) override;
    void MoveTo(SHORT y, SHORT x) override;
    void SetSpanEnd(SHORT x) override;
    void ScanLine(SHORT y, SHORT x, SHORT spanEnd) override;
    void FillRect(SHORT top, SHORT left, SHORT bottom, SHORT right) override;
    void LineTo(SHORT x0, SHORT y0, SHORT x1, SHORT y1) override;
    void BltBitmap(SHORT x, SHORT y, RBRef bitmap, WORD factor) override;
    void DrawImage(SHORT x, SHORT y, RBRef image) override;
    void DrawLineSegment(const RELineSegment& line) override;
    void SetStyleState(WORD position) override;
    void ResetBatch() override { batchKind_ = Batch::None; }

    void SelectObject(DWORD id);
    // glyph: 1-based.
    void PutGlyph(BYTE glyph, DWORD glyphSet, const KVPOINT& position);
    void PutGlyphRun(BYTE glyph, DWORD glyphSet, const KVPOINT& position);
    void EndOps();

    // 1, or 0 when the announced bytes start a continuation record.
    int Reserve(WORD bytes);
    void FlushRecord();

private:
    enum class Batch { None, Scan, Glyph };

    void Forget() { batchKind_ = Batch::None; }
    void Register(BYTE shortOp, BYTE longOp, SHORT& reg, SHORT value);
    void Move(SHORT y, SHORT x);
    void StartBatch(Batch kind, BYTE op, WORD countBytes);
    void CountUp();

    RenderBuffer& buffer_;
    DWORD selected_ = 0;
    DWORD brush_ = 0;
    DWORD recordId_;
    WORD batchNumber_ = 0;
    WORD batchCount_ = 0;
    DWORD batchOffset_ = 0;
    Batch batchKind_ = Batch::None;
    bool continued_ = false;
    SHORT y_ = kRPLStartY;
    SHORT x_ = kRPLStartX;
    SHORT spanEnd_ = kRPLStartSpanEnd;
    BYTE rop_ = kRPLStartRop;
    BYTE penStyle_ = kRPLStartPenStyle;
    bool dashes_ = false;
    BYTE backgroundMode_ = kRPLStartBackgroundMode;
    DWORD foreground_ = kRPLStartForeground;
    DWORD background_ = kRPLStartBackground;
    RBOpBuffer ops_;
    DWORD counted_ = sizeof(RPLBandHeader);
    DWORD threshold_;
};

} // namespace qx::render
