#pragma once
// Surfaces on their way to the 16-bit image interface: 16- and 32-bit pixels made 24-bit,
// red and blue put in DIB order, rows bottom-up, and the DIB header that describes them.
#include <memory>
#include <vector>

#include "ddi/draw/records.h"
#include "ddi/image_hook.h"
#include "platform/win/dib.h"

namespace ddi::draw {

WORD DDIBitsPerPixel(DWORD format);
DWORD DDICompressionOf(DWORD format);

// Whether the surface's rows, at its stride, lie within its size and each row's pixels within
// the stride. Run-length data has no rows: false.
bool DDIRowsFit(const KMSurface& surface);

// Both leave a surface whose rows do not fit alone.
void DDISwapSurfaceRB(KMSurface& surface);
void DDIFlipSurfaceRows(KMSurface& surface);

// A 24-bit surface made from a 16-bit one: the record with its bits behind it.
struct ConvertedSurface {
    KMSurface surface{};
    std::vector<BYTE> bits;
};

// Normalizes `surface` (32-bit pixels narrowed in place, red and blue swapped, rows turned
// bottom-up) and returns the surface to draw from: a new one for 16-bit pixels, else
// `surface` itself; none without a surface. Bits that the job's image-codec hook recognises
// stay as they are.
KMSurface* DDINormalizeSurface(KMSurface* surface, std::unique_ptr<ConvertedSurface>& converted,
                               const ImageCodecHook* hook);

// An image ready for the 16-bit interface: the DIB header with its palette and the bits.
struct PreparedImage {
    std::unique_ptr<ConvertedSurface> converted;
    std::vector<BYTE> header;
    KMSurface* surface = nullptr;
    const BYTE* bits = nullptr;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(header.data()); }
};

bool PrepareImage(KMSurface* source, const ImageCodecHook* hook, PreparedImage& out);

} // namespace ddi::draw
