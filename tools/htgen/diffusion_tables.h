#pragma once
// Tables of the error-diffusion methods.
#include "tools/htgen/table.h"

namespace qx::htgen {

// Methods 1, 4, 5, 6: 256 noise thresholds, 256 partner limits, 256 spacing pairs, trailer.
Table DiffusionTable121();
// Method 9: error weights (124), plain and masked thresholds (125), the 128x128 mask (126).
Table ModulationWeights124();
Table ModulationThresholds125();
Table ModulationMask126();

} // namespace qx::htgen
