#pragma once
// Read-only data of the preview pictures: the channel curves of the saturation and tone
// levels and the white points of the white levels.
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

} // namespace qx::preview
