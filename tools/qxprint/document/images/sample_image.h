#pragma once
// The bundled sample image (samples/sample.png is this image).
#include "tools/qxprint/document/images/rgb_image.h"

namespace qx::print {

RgbImage SampleImage();

} // namespace qx::print
