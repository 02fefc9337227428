#pragma once
// Read-only data of the preview pictures: the channel curves of the saturation and tone
// levels, the white points of the white levels and the warm-tone ramp for grey pages.
#include <array>

#include "platform/win/types.h"

namespace qx::preview {

using Curve = std::array<BYTE, 256>;

struct WhitePoint {
    double x;
    double z;
};

inline constexpr unsigned kNeutralLevel = 4;

// The curve of a saturation or tone level (0 to 15); the identity for level 4 and above 8.
const Curve& SaturationCurve(unsigned level);
const Curve& ToneCurve(unsigned level);
const WhitePoint& WhitePointOf(unsigned level);

struct Rgb {
    BYTE red;
    BYTE green;
    BYTE blue;
};

// Indexed by luminance / 8.
extern const std::array<Rgb, 32> kWarmToneRamp;

} // namespace qx::preview
