#pragma once
// Training of the class-based filter and the 2x interpolator from pairs of images: the
// samples are picked and classified exactly as the stages pick and classify pixels.
#include "tools/enhtrain/fitting.h"
#include "tools/enhtrain/scenes.h"

#include <vector>

namespace qx::enhtrain {

struct FilterTables {
    std::vector<float> prototypes;   // 30 x 24
    std::vector<float> coefficients; // 30 x 25
    std::vector<float> biases;       // 30
    TreeData tree;
};

struct InterpolatorTables {
    std::vector<float> prototypes;   // 96 x 8
    std::vector<float> coefficients; // 96 x 25 x 4
    std::vector<float> biases;       // 96 x 4
    std::vector<float> means;        // 96 x 25
    TreeData tree;
};

// Restores each original from its softened copy.
FilterTables TrainFilter(const std::vector<BgrImage>& originals);
// Rebuilds each original's 2 x 2 blocks from its half-size copy.
InterpolatorTables TrainInterpolator(const std::vector<BgrImage>& originals);

} // namespace qx::enhtrain
