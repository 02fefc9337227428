#pragma once
// An application's bitmap as an engine surface with the translation of its colours to
// the device's palette.
#include "platform/gdi/palette.h"
#include "platform/gdi/surface.h"
#include "platform/host/drawing.h"

#include <memory>

namespace qx::host {

struct SourceSurface {
    // The pixels the surface reads; shared with the application when it shares its image.
    std::shared_ptr<const Image> image;
    std::unique_ptr<gdi::Surface> surface;
    std::unique_ptr<gdi::Xlate> xlate;
};

// The palette an image's pixels are in.
gdi::PaletteSpec ImagePalette(const Image& image);

// Throws HostError for an image whose shape, bits or palette do not fit its format.
std::shared_ptr<SourceSurface> MakeSourceSurface(std::shared_ptr<const Image> image, const gdi::PaletteSpec& device);
// The same over a copy of the image.
std::shared_ptr<SourceSurface> MakeSourceSurface(const Image& image, const gdi::PaletteSpec& device);

} // namespace qx::host
