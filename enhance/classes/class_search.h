#pragma once
// Nearest-prototype searches of the class-based stages: in order with early exits, four
// prototypes at a time (SIMD, with its scalar twin), and through a k-d tree.
#include "enhance/classes/class_tables.h"

#include <vector>

namespace qx::enhance {

// Which code runs the four-wide kernels: the SIMD one, or its scalar twin, which gives the
// same bytes and serves where SIMD is missing or switched off.
enum class Kernels { kSimd, kScalarTwin };

// The first prototype closer than `early`, else the closest below `start` (ties to the
// first), else 0. A distance over the first `split` features that is already no better
// than the best skips the rest.
int NearestPlain(const float* features, int count, const float* prototypes, int prototypeCount, int split, float start,
                 float early);

// Prototypes regrouped four at a time, feature by feature, for NearestByFour; a last group
// is filled with prototypes too far away to be chosen.
std::vector<float> GroupByFour(const float* prototypes, int prototypeCount, int count);

// The same answer as NearestPlain, from full distances computed four prototypes at a time.
int NearestByFour(const float* features, int count, const float* grouped, int prototypeCount, float start, float early,
                  Kernels kernels);

// The tree search: nodes whose distance bound is not below the pruning limit are skipped;
// each better prototype sets the limit to 0.17361 times its distance.
int NearestInTree(const float* features, int count, const float* prototypes, const SearchTree& tree, float start);

} // namespace qx::enhance
