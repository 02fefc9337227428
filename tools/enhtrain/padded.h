#pragma once
// An image with two pixels of repeated edge around it, as the engine's working copies have.
#include "enhance/classes/luminance_plane.h"
#include "enhance/classes/window.h"
#include "tools/enhtrain/scenes.h"

namespace qx::enhtrain {

struct PaddedImage {
    BgrImage image;
    enhance::ImageView view;
    enhance::LuminancePlane plane;

    explicit PaddedImage(const BgrImage& source);
    int32_t width() const { return image.width - 4; }
    int32_t height() const { return image.height - 4; }
    const float* Luminance(int32_t x, int32_t y) const { return plane.Row(y + 2) + x + 2; }
};

} // namespace qx::enhtrain
