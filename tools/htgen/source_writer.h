#pragma once
// Writes the generated C++ sources: QELTAIMG's resource table with the tint ramp, and the
// colour-adjustment curves of the imaging support.
#include <string>

#include "tools/htgen/table.h"
#include "tools/htgen/tone_curves.h"

namespace qx::htgen {

std::string HalftoneResourceSource(const Tables& tables, const TintRamp& tint);
std::string ColorAdjustCurveSource(const std::vector<AdjustCurve>& curves);

} // namespace qx::htgen
