#pragma once
// An image file read straight into the source bitmap a page draws with StretchBlt: 24 bits a
// pixel (blue, green, red), rows top down and padded to 4 bytes. The pixels are read once,
// into the one buffer the job goes on to use.
#include <cstdint>
#include <filesystem>

#include "common/parallel_stripes.h"
#include "platform/host/drawing.h"

namespace qx::print {

// PNG by its signature, otherwise a PPM or PGM, with the checks and limits of ReadImage. A
// binary netpbm image's rows are read on up to `workers` threads at once. Throws ImageError.
qx::host::Image ReadBitmapFile(const std::filesystem::path& path, unsigned workers = qx::StripeWorkers());

// Row y of such a bitmap from `bitmap.width` RGB triples, its padding bytes zero.
void PutRgbRow(qx::host::Image& bitmap, uint32_t y, const uint8_t* rgb);

} // namespace qx::print
