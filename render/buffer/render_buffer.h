#pragma once
// The render buffer of one page plane: divides the page into bands, hands out the page's
// object ids, owns one recorder per band, writes finished records, and in spool mode keeps
// the object index, trailer and band table. A second buffer of the same handle draws into
// a memory bitmap (a target bitmap) at once through a render engine.
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "render/band/rb_band.h"
#include "inc/cpp_bitmap.h"
#include "render/rpl_format.h"

class CSMemBlock;
struct DeviceContext;
struct RenderEngine;

namespace qx::render {

class RenderBuffer;
class RBBitmapObject;
class RBGlyphSet;

// A realized brush: the template of its brush record.
struct RBPhysBrush {
    RPLBrushRecord record; // header filled when the record is written
    DWORD serial;          // page buffer in which the record was last written, 0 never
    DWORD id;              // the record's id in that page
    RBBitmapObject* pattern;
};

// A realized pen: the logical pen, then the solid brush of its colour for wide lines.
struct RBLogPen {
    DWORD style; // 5 null
    DWORD values[2];
    DWORD colour;
};
static_assert(sizeof(RBLogPen) == 16);
struct RBPhysPen {
    RBLogPen pen;
    RBPhysBrush brush;
};

inline constexpr DWORD kPenNull = 5;

// A pattern brush names its Win16 bitmap by address, which a 32-bit colour field cannot
// hold here: the address goes in the brush's 8 further bytes.
inline const BITMAP_DESC* RBPatternSourceOf(const RPLLogBrush& brush)
{
    const BITMAP_DESC* source = nullptr;
    static_assert(sizeof source <= sizeof brush.abRest);
    std::memcpy(&source, brush.abRest, sizeof source);
    return source;
}

} // namespace qx::render

// The caller's handle of a page plane.
struct RBDEVICE {
    qx::render::RenderBuffer* page;
    qx::render::RenderBuffer* target; // memory-bitmap target, or null
    void* data;                       // palette of an 8-bit palettised plane
};

namespace qx::render {

inline constexpr DWORD kRBEngineMode = 0x2;

class RenderBuffer {
public:
    // Null when the object cannot be made; otherwise check Usable() (the device context
    // holds the reason).
    static std::unique_ptr<RenderBuffer> Create(PAGESTUFFtag* page, uintptr_t mode, DeviceContext* dc,
                                                RBDEVICE* owner, bool engine);
    ~RenderBuffer();
    RenderBuffer(const RenderBuffer&) = delete;
    RenderBuffer& operator=(const RenderBuffer&) = delete;

    bool Usable() const { return usable_; }
    bool EngineMode() const { return (flags_ & kRBEngineMode) != 0; }
    DWORD Serial() const { return serial_; }
    DeviceContext* Dc() const { return dc_; }
    void SetDc(DeviceContext* dc) { dc_ = dc; }
    const PAGESTUFFtag& Page() const { return page_; }
    PAGESTUFFtag& Page() { return page_; }
    uintptr_t Mode() const { return mode_; }
    RBDEVICE* Owner() const { return owner_; }
    WORD BandCount() const { return page_.wBands; }
    WORD OpBudget() const { return budget_; }
    WORD BatchNumber() const { return batch_; }
    WORD& FontSize() { return fontSize_; }

    // Page rows and width as drawn (unrotated extents of the description).
    WORD Rows() const { return page_.wRows; }
    WORD Width() const { return static_cast<WORD>(page_.sWidth); }

    DWORD NextId() { return ++ids_; }
    DWORD IdsHandedOut() const { return ids_; }

    RBBand* GetBand(WORD index);
    RBBand* PeekBand(WORD index) const { return index < bands_.size() ? bands_[index].get() : nullptr; }
    // 1 written (or nothing to write), 0 failed. A header goes indexed, the rest not.
    int PutRecord(bool indexed, const void* bytes, WORD length);
    RBRef PutBrush(RBPhysBrush& brush);
    // A bitmap or image record in four writes: header (indexed), the caller's palette,
    // zero padding, pixels; stops at the first that fails.
    void PutPictureRecord(const BYTE* header, WORD headerBytes, const BYTE* palette, WORD paletteBytes,
                          WORD padding, const BYTE* pixels, WORD pixelBytes);
    // Opens a new batch; on wrap every band forgets its open batch.
    void NextBatch();
    // The page's glyph set, made at first use; its pending record is written at close.
    RBGlyphSet& GlyphSet();

    // Engine mode: the memory bitmap drawn into, and its render engine.
    BITMAP_DESC* target = nullptr;
    RenderEngine* engine = nullptr;
    // Text drawn by the operating system: the page's one-bit surface (a global block), and
    // whether any such text reached the page.
    HGLOBAL ntTextSurface = nullptr;
    bool systemText = false;

private:
    RenderBuffer(uintptr_t mode, DeviceContext* dc, RBDEVICE* owner, bool engine);
    bool Init(PAGESTUFFtag* callerPage);
    bool IndexRecord(const BYTE* header, DWORD position);
    void WriteTrailer();

    DWORD serial_;
    DWORD flags_;
    DeviceContext* dc_;
    std::vector<std::unique_ptr<RBBand>> bands_;
    std::unique_ptr<RBGlyphSet> glyphSet_;
    DWORD ids_ = 0;
    // Spool mode.
    CSMemBlock* indexBlock_ = nullptr;
    RPLIndexBlock* index_ = nullptr;
    CSMemBlock* spoolBandsBlock_ = nullptr;
    RPLSpoolBand* spoolBands_ = nullptr;
    uintptr_t mode_;
    PAGESTUFFtag page_{};
    PAGESTUFFtag* trailerOut_ = nullptr;
    WORD budget_ = 0;
    WORD batch_ = 1;
    WORD fontSize_ = 0;
    RBDEVICE* owner_;
    bool usable_ = false;
};

// Page serials: process-wide, never 0.
DWORD RBNextPageSerial();

// 0 when `target` is the device context itself (the page buffer), 1 when it is a memory
// bitmap (the target buffer), -1610 for an unsupported bitmap.
int32_t RBSelectTarget(RBDEVICE* handle, void* target, DeviceContext** dc, RenderBuffer** buffer);

// (a × b ± |c| / 2) / c, rounding half away from zero; c = 0 gives ±32767.
SHORT RBMulDivRound(SHORT a, SHORT b, SHORT c);

} // namespace qx::render
