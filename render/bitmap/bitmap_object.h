#pragma once
// A bitmap record in the making: a strip of a blit source (type 3) or the 8 × 8 pattern of
// a brush (type 12), built in memory and written as one record.
#include <memory>

#include "render/band/rb_band.h"
#include "render/rpl_format.h"

class CSMemBlock;
struct DeviceContext;

namespace qx::render {

class RenderBuffer;

class RBBitmapObject {
public:
    // Null when the object cannot be made; without record (zero extent, no memory, a strip
    // larger than a record may be) HasRecord() is false.
    static std::unique_ptr<RBBitmapObject> Create(BYTE firstPixel, BYTE bitsPixel, BYTE planes, SHORT left, SHORT top,
                                                  SHORT right, SHORT bottom, WORD paletteEntries,
                                                  const BYTE* palette, RenderBuffer& buffer, bool embedded);
    ~RBBitmapObject();
    RBBitmapObject(const RBBitmapObject&) = delete;
    RBBitmapObject& operator=(const RBBitmapObject&) = delete;

    bool HasRecord() const { return record_ != nullptr; }
    BYTE* Pixels() const { return pixels_; }
    DWORD RowBytes() const { return rowBytes_; } // of one plane
    BYTE Planes() const { return planes_; }
    WORD Rows() const { return rows_; }
    // The list id (page buffer) or the record's address (target buffer).
    RBRef Ref() const;
    const BYTE* Record() const { return record_; }

    // Embedded pattern: written whole into `buffer`'s page under a new id, which it returns.
    DWORD PutEmbedded(RenderBuffer& buffer);
    // Writes a page-buffer strip that was not written yet, then frees the memory.
    void Release();

private:
    RBBitmapObject(RenderBuffer& buffer, bool embedded);
    bool Allocate(BYTE firstPixel, BYTE bitsPixel, WORD width, WORD rows, WORD paletteEntries, const BYTE* palette);
    void PutStrip();

    RenderBuffer* buffer_; // the strip's buffer; a pattern outlives the buffer it was made in
    DeviceContext* dc_;
    bool embedded_;
    bool engine_ = false;
    bool written_ = false;
    CSMemBlock* block_ = nullptr;
    BYTE* record_ = nullptr;
    BYTE* pixels_ = nullptr;
    const BYTE* palette_ = nullptr; // the caller's, until the strip is written
    DWORD rowBytes_ = 0;
    DWORD pixelBytes_ = 0;
    BYTE planes_ = 0;
    WORD rows_ = 0;
    WORD paletteEntries_ = 0;
};

} // namespace qx::render
