#pragma once
// An image record in the making: one strip of a stretched DIB (type 11), its source rows
// stored unscaled for the band player to scale.
#include <memory>

#include "render/band/rb_band.h"
#include "render/rpl_format.h"

class CSMemBlock;
struct DeviceContext;

namespace qx::render {

class RenderBuffer;

struct RBImageStrip {
    KVRECT source;      // of the whole call
    KVRECT dest;        // of the whole call
    KVRECT bits;        // source rows of this strip (bottom exclusive)
    KVRECT visible;     // destination of this strip
    DWORD substituteBlack;
    WORD rowBytes;
    WORD rows;
    BYTE compression;
    BYTE bitsPixel;
    WORD paletteEntries;
    const BYTE* palette; // blue, green, red per entry
    const void* compressed; // compression 19: the whole source
};

class RBImageObject {
public:
    // Null without memory; no record when the pixel size cannot be had or exceeds a record.
    static std::unique_ptr<RBImageObject> Create(const RBImageStrip& strip, RenderBuffer& buffer, bool rotated);
    ~RBImageObject();
    RBImageObject(const RBImageObject&) = delete;
    RBImageObject& operator=(const RBImageObject&) = delete;

    bool HasRecord() const { return record_ != nullptr; }
    BYTE* Pixels() const { return pixels_; }
    DWORD PixelBytes() const { return pixelBytes_; }
    RBRef Ref() const;
    // Writes a page-buffer record (unless the job failed), then frees the memory.
    void Release();

private:
    explicit RBImageObject(RenderBuffer& buffer);

    RenderBuffer& buffer_;
    DeviceContext* dc_;
    CSMemBlock* block_ = nullptr;
    BYTE* record_ = nullptr;
    BYTE* pixels_ = nullptr;
    const BYTE* palette_ = nullptr;
    DWORD pixelBytes_ = 0;
    WORD paletteEntries_ = 0;
};

} // namespace qx::render
