#pragma once
// Curves by value: the tone curves of the configuration (600-604), the K curves of grey
// output on a K-only plane set (650-665), the seventeen colour-adjustment curves and the
// tint ramp.
#include <array>
#include <cstdint>
#include <vector>

#include "tools/htgen/table.h"

namespace qx::htgen {

Tables ToneCurves();
Tables BlackCurves();

inline constexpr size_t kAdjustCurveCount = 17;
using AdjustCurve = std::array<uint32_t, 256>;
// Identity, saturation 14, 13, 12, 11, 1, 2, 3, 4, tone 14, 13, 12, 11, 1, 2, 3, 4.
std::vector<AdjustCurve> ColorAdjustCurves();

using TintRamp = std::array<std::array<uint8_t, 3>, 256>;
TintRamp WarmTintRamp();

} // namespace qx::htgen
