#pragma once
// The one band of a target buffer: every operation is drawn at once into the memory bitmap
// through a render engine in direct mode.
#include <memory>

#include "inc/cpp_bitmap.h"
#include "render/band/rb_band.h"

struct RenderEngine;

namespace qx::render {

class RenderBuffer;
struct RBPhysBrush;

class RBEngineBand final : public RBBand {
public:
    // Null (the engine's status in the device context) when no engine opens.
    static std::unique_ptr<RBBand> Create(RenderBuffer& buffer);
    ~RBEngineBand() override;

    // A brush of a target buffer: its physical brush's address, its record filled in place.
    static RBRef PutBrush(RenderBuffer& buffer, RBPhysBrush& brush);
    // The target bitmap changed size (a reused target buffer).
    void Retarget(BITMAP_DESC* target, SHORT width, SHORT height);

    void SetRopBrush(BYTE rop3, RBRef brush) override;
    void SetColors(BYTE backgroundMode, DWORD foreground, DWORD background) override;
    void SetLineStyle(BYTE penStyle, const _tagKVPENSTYLE* dashes) override;
    void SetSpanEnd(SHORT x) override;
    void ScanLine(SHORT y, SHORT x, SHORT spanEnd) override;
    void FillRect(SHORT top, SHORT left, SHORT bottom, SHORT right) override;
    void LineTo(SHORT x0, SHORT y0, SHORT x1, SHORT y1) override;
    void BltBitmap(SHORT x, SHORT y, RBRef bitmap, WORD factor) override;
    void DrawImage(SHORT x, SHORT y, RBRef image) override;
    void DrawLineSegment(const RELineSegment& line) override;
    void SetStyleState(WORD position) override;

private:
    RBEngineBand(RenderBuffer& buffer, RenderEngine* engine, WORD lastRow);

    RenderBuffer& buffer_;
    RenderEngine* engine_;
    BYTE penStyle_ = 0;
    SHORT y_ = 0, x_ = 0, spanEnd_ = kRPLStartSpanEnd;
    SHORT width_;
    SHORT height_;
};

} // namespace qx::render
