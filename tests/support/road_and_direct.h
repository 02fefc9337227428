#pragma once
// One RGB page printed two ways on the print host's printer, with the same job record: the
// whole road (the page drawn with StretchDIBits through the driver entry, the back end and
// the render engine) and the direct path (the image fed band by band straight into the
// virtual printer). Shared by the end-to-end test and the benchmark that compare the bytes.
#include <cstdint>
#include <filesystem>

#include "tools/qxprint/document/images/rgb_image.h"
#include "tools/qxprint/job/printer_setup.h"

namespace qx::road {

using qx::print::Model;
using qx::print::RgbImage;

// The printable area of the direct path in colour pixels: an image of this size is printed
// there pixel for pixel, and fills the printable area of the whole road too.
struct PageSize {
    uint32_t width = 0;
    uint32_t height = 0;
};
PageSize DirectPageSize(Model model);

// The job file of the page, left in the spooler for the caller; throws std::runtime_error
// when the job fails.
std::filesystem::path PrintDirect(const RgbImage& image, Model model);
std::filesystem::path PrintOnRoad(const RgbImage& image, Model model);

// Pages of the given size.
RgbImage WhiteImage(PageSize size);
// A photograph-like picture: gradients of every hue with fine grain.
RgbImage PhotoImage(PageSize size);
// Lines of black words on white, like a page of 12-point text at 300 dpi.
RgbImage TextImage(PageSize size);
// Twelve solid patches of primaries, secondaries and greys on white.
RgbImage PatchesImage(PageSize size);
// White with one black rectangle over the middle third.
RgbImage RectangleImage(PageSize size);

} // namespace qx::road
