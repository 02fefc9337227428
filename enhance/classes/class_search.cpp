/*
 * Finds the prototype that lies closest to a feature vector by squared distance and returns its
 * index, or 0 if none is below the starting distance. NearestPlain goes through the prototypes one
 * by one; NearestByFour does the same on the layout that GroupByFour prepares, and Take applies
 * the same order, tie and early-exit rules to each group of four distances. NearestInTree walks a
 * k-d tree instead and gives up some accuracy for fewer comparisons. The functions keep no state
 * between calls.
 */
#include "enhance/classes/class_search.h"

#include <algorithm>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace qx::enhance {
namespace {

// A filler lane is about 1e12 away per feature, so 8 features already give about 8e12, above any
// starting distance the two stages pass.
constexpr float kOutOfReach = 1e6f; // normalised features stay within a few units of 0
// Share of the best distance that a node's bound must stay under to be visited: a best of 2.0 sets
// the limit to 0.34722.
constexpr float kPruning = 0.17361f;
constexpr int kNeighbourCount = 8; // the feature counts of the two stages
constexpr int kWindowCount = 24;

float Squared(float v)
{
    return v * v;
}

// Squared distance from v to the nearer end of the range, 0 inside it. For the range 1 to 3, v = 0
// gives 1, v = 2 gives 0 and v = 5 gives 4.
float DistanceToRange(float v, float low, float high)
{
    return v < low ? Squared(low - v) : v > high ? Squared(v - high) : 0.0f;
}

// Picks from four distances in prototype order; true when the search is over.
bool Take(const float* distances, int base, int prototypeCount, float early, float& best, int& answer)
{
    // Most groups hold no better prototype: one branch instead of four.
    if (!(std::min(std::min(distances[0], distances[1]), std::min(distances[2], distances[3])) < best))
        return false;
    // The second condition keeps filler lanes out: with 30 prototypes the last group starts at 28
    // and only lanes 0 and 1 count. Going through the lanes in order makes the early exit stop at
    // the same prototype as a search one by one.
    for (int lane = 0; lane < 4 && base + lane < prototypeCount; ++lane) {
        if (distances[lane] < best) {
            best = distances[lane];
            answer = base + lane;
            if (best < early)
                return true;
        }
    }
    return false;
}

void DistancesScalar(const float* features, int count, const float* group, float* distances)
{
    for (int lane = 0; lane < 4; ++lane) {
        float sum = 0.0f;
        for (int j = 0; j < count; ++j)
            sum += Squared(features[j] - group[4 * j + lane]);
        distances[lane] = sum;
    }
}

#if defined(__SSE2__)
// kCount is the feature count when known at compile time; 0 means that the count argument is used.
template <int kCount>
void DistancesSimdOf(const float* features, int count, const float* group, float* distances)
{
    __m128 sum = _mm_setzero_ps();
    const int n = kCount > 0 ? kCount : count; // a fixed count unrolls the loop
    for (int j = 0; j < n; ++j) {
        // One feature is spread over four lanes and compared with that feature of four prototypes
        // at once. The load is unaligned because a vector of floats needn't start on a 16-byte
        // boundary.
        const __m128 d = _mm_sub_ps(_mm_set1_ps(features[j]), _mm_loadu_ps(group + 4 * j));
        sum = _mm_add_ps(sum, _mm_mul_ps(d, d));
    }
    _mm_storeu_ps(distances, sum);
}

void DistancesSimd(const float* features, int count, const float* group, float* distances)
{
    if (count == kNeighbourCount)
        DistancesSimdOf<kNeighbourCount>(features, count, group, distances);
    else if (count == kWindowCount)
        DistancesSimdOf<kWindowCount>(features, count, group, distances);
    else
        DistancesSimdOf<0>(features, count, group, distances);
}
#else
void DistancesSimd(const float* features, int count, const float* group, float* distances)
{
    DistancesScalar(features, count, group, distances);
}
#endif

} // namespace

int NearestPlain(const float* features, int count, const float* prototypes, int prototypeCount, int split, float start,
                 float early)
{
    float best = start;
    int answer = 0;
    for (int k = 0; k < prototypeCount; ++k) {
        const float* p = prototypes + k * count;
        float d = 0.0f;
        for (int j = 0; j < split; ++j)
            d += Squared(features[j] - p[j]);
        // The remaining squares can only add to d, so this prototype can no longer win.
        if (d >= best)
            continue;
        for (int j = split; j < count; ++j)
            d += Squared(features[j] - p[j]);
        if (d < best) {
            best = d;
            answer = k;
            // Order matters here: with early at 4, a prototype at distance 3.5 is returned even if
            // a later one lies at 1.
            if (d < early)
                return k;
        }
    }
    return answer;
}

std::vector<float> GroupByFour(const float* prototypes, int prototypeCount, int count)
{
    const int groups = (prototypeCount + 3) / 4;
    std::vector<float> grouped(static_cast<size_t>(groups) * 4 * count, kOutOfReach);
    // Each group holds four values of feature 0, then four of feature 1, and so on. With 24
    // features, feature 2 of prototype 5 goes to 1 * 4 * 24 + 4 * 2 + 1 = 105.
    for (int k = 0; k < prototypeCount; ++k)
        for (int j = 0; j < count; ++j)
            grouped[(k / 4) * 4 * count + 4 * j + k % 4] = prototypes[k * count + j];
    return grouped;
}

int NearestByFour(const float* features, int count, const float* grouped, int prototypeCount, float start, float early,
                  Kernels kernels)
{
    float best = start;
    int answer = 0;
    float distances[4];
    for (int base = 0; base < prototypeCount; base += 4) {
        // base is a multiple of 4 and a group takes 4 * count floats, so base * count is where the
        // group starts.
        const float* group = grouped + base * count;
        if (kernels == Kernels::kSimd)
            DistancesSimd(features, count, group, distances);
        else
            DistancesScalar(features, count, group, distances);
        if (Take(distances, base, prototypeCount, early, best, answer))
            break;
    }
    return answer;
}

int NearestInTree(const float* features, int count, const float* prototypes, const SearchTree& tree, float start)
{
    struct Pending {
        int32_t node;
        float bound;
    };
    // Each inner node takes one entry off and puts two on, a net growth of one per level, so 64
    // entries are enough for 63 levels of inner nodes.
    Pending stack[64];
    int depth = 0;
    float root = 0.0f;
    // Squared distance from the point to the box around the prototypes: none of them can be closer
    // than this.
    for (int j = 0; j < count; ++j)
        root += DistanceToRange(features[j], tree.boxLow[j], tree.boxHigh[j]);
    stack[depth++] = {0, root};
    float limit = start;
    float best = start;
    int answer = 0;
    while (depth > 0) {
        const Pending pending = stack[--depth];
        // The limit may have dropped since this node was pushed, so the bound is tested when it is
        // popped.
        if (!(pending.bound < limit))
            continue;
        const SearchNode& node = tree.nodes[pending.node];
        if (node.feature < 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                const int k = tree.prototypes[i];
                float d = 0.0f;
                for (int j = 0; j < count; ++j)
                    d += Squared(features[j] - prototypes[k * count + j]);
                // On a tie the prototype met first in the walk wins, which needn't be the one with
                // the lowest index.
                if (d < best) {
                    best = d;
                    answer = k;
                    // The limit goes well below the best distance: after a best of 10 a node with
                    // bound 2 is skipped, though it might hold something closer.
                    limit = kPruning * d;
                }
            }
            continue;
        }
        // The near side keeps the parent's bound; the far side's bound trades what the
        // parent counted for this feature for the distance to the far side's range.
        const float v = features[node.feature];
        const int near = v < node.split ? 0 : 1;
        const int far = 1 - near;
        // Example: v = 1, sides 0 to 2 and 5 to 6, parent bound 3. Nothing was counted for this
        // feature, so the far side's bound is 3 - 0 + 16 = 19.
        const float counted = DistanceToRange(v, std::min(node.low[0], node.low[1]), std::max(node.high[0], node.high[1]));
        const float farBound = pending.bound - counted + DistanceToRange(v, node.low[far], node.high[far]);
        if (depth + 2 <= static_cast<int>(std::size(stack))) {
            // The far side goes on first so that the near side is popped first and can lower the
            // limit before the far side is tested.
            stack[depth++] = {node.child[far], farBound};
            stack[depth++] = {node.child[near], pending.bound};
        }
    }
    return answer;
}

} // namespace qx::enhance
