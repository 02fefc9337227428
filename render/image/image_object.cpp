/*
 * Builds one image record in allocated memory and hands it on. Create lays out header, palette,
 * padding and pixel space, the caller then fills the pixels, Ref names the record to the band, and
 * Release writes it out and frees the block, in that order. In engine mode the record goes by its
 * address and holds its own palette; otherwise it goes by an id, and the caller's palette must
 * live until Release.
 */
#include "render/image/image_object.h"

#include <cstring>
#include <new>

#include "render/buffer/render_buffer.h"
#include "render/memory/rb_services.h"
#include "render/rb_status.h"

namespace qx::render {

RBImageObject::RBImageObject(RenderBuffer& buffer) : buffer_(buffer), dc_(buffer.Dc()) {}

std::unique_ptr<RBImageObject> RBImageObject::Create(const RBImageStrip& strip, RenderBuffer& buffer, bool rotated)
{
    std::unique_ptr<RBImageObject> object(new (std::nothrow) RBImageObject(buffer));
    if (object == nullptr)
        return nullptr;
    // The DWORD conversion comes before the product because two WORDs multiply as int, which 65535
    // * 65535 overflows.
    const DWORD pixelBytes =
        strip.compression == 19 ? RBGetImageSize(buffer.Dc(), strip.compressed) : DWORD{strip.rowBytes} * strip.rows;
    const DWORD offset = RPLImagePixelOffset(strip.paletteEntries);
    const DWORD length = offset + pixelBytes;
    // Both cases return an object without a record, so callers must test HasRecord; only the
    // overlong one sets an error here.
    if (pixelBytes == 0 || length > kRPLMaxRecord) {
        if (pixelBytes != 0)
            RBSetError(buffer.Dc(), kRLTooLong);
        return object;
    }
    void* address = nullptr;
    if (RBAllocate(buffer.Dc(), &object->block_, &address, kMemGeneral, length) < 0)
        return object;
    object->record_ = static_cast<BYTE*>(address);
    object->pixels_ = object->record_ + offset;
    object->pixelBytes_ = pixelBytes;
    object->paletteEntries_ = strip.paletteEntries;
    RPLImageHeader header{};
    header.hdr = {buffer.EngineMode() ? 0 : buffer.NextId(), kRPLImage, 1, length};
    const auto rect = [](const KVRECT& r) { return RPLRect16{r.left, r.top, r.right, r.bottom}; };
    header.source = rect(strip.source);
    header.dest = rect(strip.dest);
    header.stripSource = rect(strip.bits);
    header.stripDest = rect(strip.visible);
    header.dwSubstituteBlack = strip.substituteBlack;
    header.bCompression = strip.compression;
    const int left = strip.bits.left;
    // An upright row is copied from a whole byte on, so the phase tells how many pixels to pass
    // over: at 1 bit, left 13 lies in byte 1 with phase 5. Turned rows are repacked from their
    // first bit.
    header.bPhase = rotated ? 0 : strip.bitsPixel == 1 ? static_cast<BYTE>(left % 8) : strip.bitsPixel == 4 ? static_cast<BYTE>(left % 2) : 0;
    header.wRows = strip.rows;
    header.wWidth = static_cast<WORD>(strip.bits.right - strip.bits.left);
    header.bOne = 1;
    header.bBitsPixel = strip.bitsPixel;
    header.wRowBytes = strip.rowBytes;
    header.wPaletteEntries = strip.paletteEntries;
    std::memcpy(object->record_, &header, sizeof header);
    if (buffer.EngineMode())
        std::memcpy(object->record_ + sizeof header, strip.palette, 3 * DWORD{strip.paletteEntries});
    else
        object->palette_ = strip.palette;
    return object;
}

RBImageObject::~RBImageObject()
{
    RBFree(dc_, &block_, kMemGeneral);
}

RBRef RBImageObject::Ref() const
{
    if (record_ == nullptr)
        return 0;
    if (buffer_.EngineMode())
        return reinterpret_cast<RBRef>(record_);
    DWORD id;
    std::memcpy(&id, record_, sizeof id);
    return id;
}

void RBImageObject::Release()
{
    if (record_ != nullptr && !buffer_.EngineMode() && !RBFailed(dc_)) {
        const DWORD paletteBytes = 3 * DWORD{paletteEntries_};
        // In this mode the palette space inside the record was left unfilled, so header, palette,
        // padding and pixels are passed separately and add up to the offset Create used.
        const DWORD padding = RPLImagePixelOffset(paletteEntries_) - sizeof(RPLImageHeader) - paletteBytes;
        buffer_.PutPictureRecord(record_, sizeof(RPLImageHeader), palette_, static_cast<WORD>(paletteBytes),
                                 static_cast<WORD>(padding), pixels_, static_cast<WORD>(pixelBytes_));
    }
    RBFree(dc_, &block_, kMemGeneral);
    record_ = nullptr;
    pixels_ = nullptr;
}

} // namespace qx::render
