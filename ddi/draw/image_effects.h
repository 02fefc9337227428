#pragma once
// The two optional steps a 24-bit image goes through before it is recorded: the
// image-enhancement module, which also scales it to its destination size, and the Kestro
// filter, which smooths low-level noise.
#include <new>
#include <utility>
#include <vector>

#include "ddi/ddi_page.h"
#include "ddi/draw/classify.h"
#include "inc/huge_pages.h"

namespace ddi::draw {

// The image as the plane will record it; the steps may replace bits, header and source.
struct ImageBits {
    const void* bits;
    const BITMAPINFO* info;
    WORD srcX, srcY, srcWidth, srcHeight;
    WORD destWidth, destHeight;
};

// The copies the steps make: as large as the page's image.
using ImageStorage = std::vector<BYTE, qx::ForOverwriteAllocator<BYTE>>;

// Enhancement mode for the job: 6, 10, or 0 for none.
int EnhancementMode(const DeviceContext* dc);

// Replaces the image by its enhanced copy, kept in `storage` (header first). False, with the
// image unchanged, when the job does not ask for it, a step fails, or the plug-in would only
// copy the whole image as it is.
bool EnhanceImage(DeviceContext* dc, WORD colourXRes, ImageBits& image, ImageStorage& storage);

// Runs the Kestro filter over the image when the job asks for it and the visible part is
// large enough. The filtered pixels are a copy in `storage` unless the image already lies
// there.
void KestroImage(DeviceContext* dc, const DDIPage& page, ImageBits& image, WORD visibleWidth, WORD visibleHeight,
                 bool enhanced, ImageStorage& storage);

} // namespace ddi::draw
