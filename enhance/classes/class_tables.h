#pragma once
// The trained tables of the class-based filter and the 2x interpolator (written by
// tools/enhtrain): prototypes of the classes, their linear filters and the search trees.
#include <cstdint>

namespace qx::enhance {

inline constexpr int kFilterClasses = 30;
inline constexpr int kInterpolatorClasses = 96;
inline constexpr int kBlockPixels = 4; // the 2 x 2 output block of the interpolator

// A k-d tree over a set of prototypes. An inner node splits on one feature and keeps the
// range of that feature on either side; a leaf lists prototypes.
struct SearchNode {
    int32_t feature; // -1 for a leaf
    float split;     // the lower side holds values below it
    float low[2];    // the feature's range on the lower (0) and upper (1) side
    float high[2];
    int32_t child[2];  // inner nodes: node indices
    int32_t first;     // leaves: position in the tree's prototype list
    int32_t count;
};

struct SearchTree {
    const SearchNode* nodes; // the root first
    const int32_t* prototypes;
    const float* boxLow; // bounds of every prototype, per feature
    const float* boxHigh;
};

// The same-size filter: 30 classes of 24 features, a 5 x 5 filter and a bias each.
extern const float kFilterPrototypes[kFilterClasses][24];
extern const float kFilterCoefficients[kFilterClasses][25];
extern const float kFilterBiases[kFilterClasses];
extern const SearchTree kFilterTree;

// The 2x interpolator: 96 classes of 8 features; per class the tap means and, per tap, one
// weight for each pixel of the output block, and a bias per output pixel.
extern const float kInterpolatorPrototypes[kInterpolatorClasses][8];
extern const float kInterpolatorCoefficients[kInterpolatorClasses][25][kBlockPixels];
extern const float kInterpolatorBiases[kInterpolatorClasses][kBlockPixels];
extern const float kInterpolatorMeans[kInterpolatorClasses][25];
extern const SearchTree kInterpolatorTree;

} // namespace qx::enhance
