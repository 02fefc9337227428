#pragma once
// Prints one image as one page on an installed QX7 or QX5: a device context bound to the
// printer, the image scaled to fit the printable area and fed band by band through the
// virtual printer, the job written through the spooler into a job file.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/qxprint/document/images/rgb_image.h"
#include "tools/qxprint/job/printer_setup.h"

namespace qx::print {

// The spooler did not take the finished job (its error is in spoolerError).
inline constexpr int32_t kJobNotCommitted = -1107;

struct PrintResult {
    int32_t status = 0;       // the engine's status; negative is failure
    uint32_t spoolerError = 0; // the spooler's error when it refused to finish the job
    std::filesystem::path jobFile;
    std::vector<size_t> planeRowBytes; // bytes of each plane row index of a raster row
    uint32_t placedWidth = 0;          // the image on the page, in colour pixels from the top left
    uint32_t placedHeight = 0;
};

// Called after each band with its number; it may cancel the job (the job's cancel word is
// polled after every band, and a cancelled job ends with -6 and an aborted stream). A job
// that fails otherwise leaves no job file.
using BandHook = std::function<void(int band)>;

PrintResult PrintImage(const RgbImage& image, Model model, const BandHook& afterBand = {});

} // namespace qx::print
