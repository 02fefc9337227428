/*
 * Builds one bitmap record in memory and hands it to a RenderBuffer, either as a blit strip or as
 * a brush pattern. Create() measures and allocates the record, the caller fills the bytes behind
 * Pixels(), and the record is then used through Ref(), PutEmbedded() or Release(). A strip for a
 * page buffer gets its id at allocation but reaches the list only in Release(), so its pixels and
 * the caller's palette must stay valid until then. In engine mode the record is never written by
 * Release(); its address serves as the reference.
 */
#include "render/bitmap/bitmap_object.h"

#include <cstring>
#include <new>

#include "render/buffer/render_buffer.h"
#include "render/memory/rb_services.h"
#include "render/rb_status.h"

namespace qx::render {

RBBitmapObject::RBBitmapObject(RenderBuffer& buffer, bool embedded)
    : buffer_(&buffer), dc_(buffer.Dc()), embedded_(embedded)
{
}

std::unique_ptr<RBBitmapObject> RBBitmapObject::Create(BYTE firstPixel, BYTE bitsPixel, BYTE planes, SHORT left,
                                                       SHORT top, SHORT right, SHORT bottom, WORD paletteEntries,
                                                       const BYTE* palette, RenderBuffer& buffer, bool embedded)
{
    std::unique_ptr<RBBitmapObject> object(new (std::nothrow) RBBitmapObject(buffer, embedded));
    if (object == nullptr)
        return nullptr;
    object->engine_ = buffer.EngineMode();
    object->planes_ = planes;
    // Two SHORTs differ by at most 65535, so a positive extent still fits the WORD parameters of
    // Allocate(). A zero or negative extent leaves the object without a record.
    const int width = right - left;
    const int rows = bottom - top;
    if (width > 0 && rows > 0)
        object->Allocate(firstPixel, bitsPixel, static_cast<WORD>(width), static_cast<WORD>(rows), paletteEntries,
                         palette);
    return object;
}

bool RBBitmapObject::Allocate(BYTE firstPixel, BYTE bitsPixel, WORD width, WORD rows, WORD paletteEntries,
                              const BYTE* palette)
{
    // These sizes are set before the length check, so they are filled in even when no record
    // results; callers must test HasRecord().
    rowBytes_ = RPLBitmapRowBytes(bitsPixel, width, firstPixel);
    pixelBytes_ = rowBytes_ * planes_ * rows;
    rows_ = rows;
    paletteEntries_ = paletteEntries;
    const bool copied = (engine_ || embedded_) && paletteEntries > 0;
    // Pixels start after header, palette and padding. With two entries that is 34 + 6 + 4 = 44.
    const DWORD pixelOffset = RPLBitmapPixelOffset(paletteEntries);
    const DWORD length = pixelOffset + pixelBytes_;
    if (length > kRPLMaxRecord) {
        RBSetError(dc_, kRLTooLong);
        return false;
    }
    // A strip keeps its palette with the caller until it is written.
    const DWORD held = copied ? length : RPLBitmapPixelOffset(0) + pixelBytes_;
    void* address = nullptr;
    if (RBAllocate(dc_, &block_, &address, kMemGeneral, held) < 0)
        return false;
    record_ = static_cast<BYTE*>(address);
    // A strip's memory has no room for the palette, so its pixels sit at the offset for zero
    // entries, while dwLength still counts the palette that PutStrip() inserts.
    pixels_ = record_ + (copied ? pixelOffset : RPLBitmapPixelOffset(0));
    RPLBitmapHeader header{};
    header.hdr.wType = embedded_ ? kRPLPattern : kRPLBitmap;
    header.hdr.wBand = embedded_ ? buffer_->BandCount() : WORD{1};
    header.hdr.dwLength = length;
    header.bFirstPixel = firstPixel;
    header.wHeight = rows;
    header.wWidth = width;
    header.bPlanes = planes_;
    header.bBitsPixel = bitsPixel;
    header.wWidthBytes = static_cast<WORD>(rowBytes_);
    header.wPaletteEntries = paletteEntries;
    if (!embedded_ && !engine_)
        header.hdr.dwId = buffer_->NextId();
    std::memcpy(record_, &header, sizeof header);
    if (copied)
        std::memcpy(record_ + sizeof header, palette, 3 * DWORD{paletteEntries});
    else
        palette_ = palette;
    return true;
}

// Frees memory only. A page strip destroyed without Release() never reaches the list, although an
// op may already name its id.
RBBitmapObject::~RBBitmapObject()
{
    RBFree(dc_, &block_, kMemGeneral);
}

RBRef RBBitmapObject::Ref() const
{
    if (record_ == nullptr)
        return 0;
    if (engine_)
        return reinterpret_cast<RBRef>(record_);
    RPLRecordHeader header;
    std::memcpy(&header, record_, sizeof header);
    return header.dwId;
}

// May be called repeatedly: each call stamps a new id and the current band count into the held
// record, then writes it whole.
DWORD RBBitmapObject::PutEmbedded(RenderBuffer& buffer)
{
    if (record_ == nullptr)
        return 0;
    const DWORD id = buffer.NextId();
    // Relies on the id being the first field of the record header.
    std::memcpy(record_, &id, sizeof id);
    const WORD band = buffer.BandCount();
    std::memcpy(record_ + offsetof(RPLRecordHeader, wBand), &band, sizeof band);
    RPLRecordHeader header;
    std::memcpy(&header, record_, sizeof header);
    buffer.PutRecord(true, record_, static_cast<WORD>(header.dwLength));
    return id;
}

// Sends the record in four pieces, since the palette lies outside the held block. Only the first
// call passes true; the order must match the layout that dwLength describes, and a failed piece
// stops the rest.
void RBBitmapObject::PutStrip()
{
    static constexpr BYTE kZeros[4] = {};
    const DWORD paletteBytes = 3 * DWORD{paletteEntries_};
    const DWORD padding = RPLBitmapPixelOffset(paletteEntries_) - sizeof(RPLBitmapHeader) - paletteBytes;
    if (buffer_->PutRecord(true, record_, sizeof(RPLBitmapHeader)) &&
        buffer_->PutRecord(false, palette_, static_cast<WORD>(paletteBytes)) &&
        buffer_->PutRecord(false, kZeros, static_cast<WORD>(padding)))
        buffer_->PutRecord(false, pixels_, static_cast<WORD>(pixelBytes_));
    // Set after a failure too, so the strip is not attempted twice.
    written_ = true;
}

void RBBitmapObject::Release()
{
    // Nothing is written once the job has failed. Ref() returns 0 after this method, so take the
    // reference first.
    if (record_ != nullptr && !embedded_ && !engine_ && !written_ && !RBFailed(dc_))
        PutStrip();
    RBFree(dc_, &block_, kMemGeneral);
    record_ = nullptr;
    pixels_ = nullptr;
}

} // namespace qx::render
