/*
 * Copies an image into one with a 2-pixel border on every side, filled by repeating the nearest
 * edge pixel, and builds a plane from the result.
 */
#include "tools/enhtrain/padded.h"

#include <algorithm>
#include <stdexcept>

namespace qx::enhtrain {

PaddedImage::PaddedImage(const BgrImage& source)
{
    image = BgrImage{source.width + 4, source.height + 4, {}};
    image.bgr.resize(static_cast<size_t>(image.width) * image.height * 3);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            // Columns 0, 1 and 2 all read source column 0. The source must be at least 1 x 1, or
            // the clamp range is invalid.
            const uint8_t* p = source.Pixel(std::clamp(x - 2, 0, source.width - 1), std::clamp(y - 2, 0, source.height - 1));
            std::copy(p, p + 3, image.Pixel(x, y));
        }
    view = enhance::ImageView{image.bgr.data(), image.width, image.height, image.width * 3, true};
    if (!plane.Build(view))
        throw std::runtime_error("out of memory");
}

} // namespace qx::enhtrain
