/*
 * Holds three independent numeric tools: clustering of points into centres, a linear fit with
 * bias, and a search tree over prototypes. KMeans thins its input, picks spread-out starting
 * centres and refines them for a fixed number of rounds. LeastSquares gathers sums sample by
 * sample in Add, and Solve factors a copy of them, so it can run again with another ridge.
 * BuildTree recurses through BuildNode, which appends nodes and leaf members to one shared
 * TreeData.
 */
#include "tools/enhtrain/fitting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <stdexcept>

namespace qx::enhtrain {
namespace {

double Distance(const float* a, const float* b, int dimension)
{
    double d = 0;
    for (int j = 0; j < dimension; ++j)
        d += (static_cast<double>(a[j]) - b[j]) * (static_cast<double>(a[j]) - b[j]);
    return d;
}

int Nearest(const float* point, const std::vector<float>& centres, int k, int dimension, double* distance)
{
    int best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (int c = 0; c < k; ++c) {
        const double d = Distance(point, centres.data() + static_cast<size_t>(c) * dimension, dimension);
        // Strictly less, so equal distances go to the lowest centre index.
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    *distance = bestDistance;
    return best;
}

Points Subsample(const Points& points, size_t limit)
{
    if (points.size() <= limit)
        return points;
    Points chosen{points.dimension, {}};
    for (size_t i = 0; i < limit; ++i) {
        // Steps evenly through the whole set: 10 points with a limit of 4 give indices 0, 2, 5 and
        // 7.
        const float* p = points[i * points.size() / limit];
        chosen.values.insert(chosen.values.end(), p, p + points.dimension);
    }
    return chosen;
}

// Each further centre drawn with probability proportional to its squared distance.
std::vector<float> PlusPlusStart(const Points& points, int k, uint32_t seed)
{
    std::mt19937 random(seed);
    const int dim = points.dimension;
    const float* first = points[random() % points.size()];
    std::vector<float> centres(first, first + dim);
    std::vector<double> nearest(points.size(), std::numeric_limits<double>::max());
    for (int c = 1; c < k; ++c) {
        double total = 0;
        const float* last = centres.data() + static_cast<size_t>(c - 1) * dim;
        for (size_t i = 0; i < points.size(); ++i) {
            // nearest[i] keeps the smallest squared distance to the centres so far, so only the
            // newest centre has to be compared in each round.
            nearest[i] = std::min(nearest[i], Distance(points[i], last, dim));
            total += nearest[i];
        }
        double target = random() / 4294967296.0 * total;
        size_t pick = 0;
        // Walks the distances until the target falls inside one: distances 0, 4, 12 and target 8
        // pick the third point. A point that is already a centre has distance 0 and is passed
        // over. The bound on pick ends the walk at the last point if rounding, or a total of 0,
        // uses up the list.
        while (pick + 1 < points.size() && target >= nearest[pick])
            target -= nearest[pick++];
        centres.insert(centres.end(), points[pick], points[pick] + dim);
    }
    return centres;
}

} // namespace

std::vector<float> KMeans(const Points& all, int k, int iterations, uint32_t seed, size_t sampleLimit)
{
    const Points points = Subsample(all, sampleLimit);
    // Checked after thinning, so a sampleLimit below k fails as well.
    if (points.size() < static_cast<size_t>(k))
        throw std::runtime_error("too few training samples for the classes");
    const int dim = points.dimension;
    std::vector<float> centres = PlusPlusStart(points, k, seed);
    for (int iteration = 0; iteration < iterations; ++iteration) {
        std::vector<double> sums(static_cast<size_t>(k) * dim, 0.0);
        std::vector<size_t> counts(k, 0);
        for (size_t i = 0; i < points.size(); ++i) {
            double d = 0;
            const int c = Nearest(points[i], centres, k, dim, &d);
            ++counts[c];
            for (int j = 0; j < dim; ++j)
                sums[static_cast<size_t>(c) * dim + j] += points[i][j];
        }
        // A centre that attracted no points stays where it was, which avoids a division by zero.
        for (int c = 0; c < k; ++c)
            if (counts[c] > 0)
                for (int j = 0; j < dim; ++j)
                    centres[static_cast<size_t>(c) * dim + j] =
                        static_cast<float>(sums[static_cast<size_t>(c) * dim + j] / counts[c]);
    }
    return centres;
}

LeastSquares::LeastSquares(int inputs, int outputs)
    : inputs_(inputs), outputs_(outputs), xx_(static_cast<size_t>(inputs + 1) * (inputs + 1), 0.0),
      xy_(static_cast<size_t>(inputs + 1) * outputs, 0.0)
{
}

// Adds one sample to the sums. Only the lower triangle of the symmetric xx_ is maintained; Solve
// mirrors it. With one input and one output, x = 3 and y = 5 add 9, 3 and 1 to xx_, and 15 and 5
// to xy_.
void LeastSquares::Add(const float* x, const float* y)
{
    const int n = inputs_ + 1;
    const auto input = [&](int i) { return i < inputs_ ? static_cast<double>(x[i]) : 1.0; };
    for (int i = 0; i < n; ++i) {
        const double xi = input(i);
        for (int j = 0; j <= i; ++j)
            xx_[static_cast<size_t>(i) * n + j] += xi * input(j);
        for (int o = 0; o < outputs_; ++o)
            xy_[static_cast<size_t>(i) * outputs_ + o] += xi * y[o];
    }
    ++count_;
}

// Needs at least one sample: without any, the diagonal entry of the constant input is 0 and the
// factorisation throws.
void LeastSquares::Solve(double ridge, std::vector<double>* weights, std::vector<double>* biases) const
{
    const int n = inputs_ + 1;
    std::vector<double> a(static_cast<size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            a[static_cast<size_t>(i) * n + j] = a[static_cast<size_t>(j) * n + i] = xx_[static_cast<size_t>(i) * n + j];
    // The sums grow with the sample count, so the penalty is scaled to match. The constant input
    // is left out, so the bias is not pulled towards 0: the single sample x = 3, y = 5 with ridge
    // 1 gives weight 0 and bias 5.
    for (int i = 0; i < inputs_; ++i)
        a[static_cast<size_t>(i) * n + i] += ridge * std::max<double>(1.0, static_cast<double>(count_));
    // Cholesky: a = l l^T, in place in the lower triangle.
    for (int j = 0; j < n; ++j) {
        double diagonal = a[static_cast<size_t>(j) * n + j];
        for (int m = 0; m < j; ++m)
            diagonal -= a[static_cast<size_t>(j) * n + m] * a[static_cast<size_t>(j) * n + m];
        if (diagonal <= 0)
            throw std::runtime_error("normal equations are not positive definite");
        const double root = std::sqrt(diagonal);
        a[static_cast<size_t>(j) * n + j] = root;
        for (int i = j + 1; i < n; ++i) {
            double v = a[static_cast<size_t>(i) * n + j];
            for (int m = 0; m < j; ++m)
                v -= a[static_cast<size_t>(i) * n + m] * a[static_cast<size_t>(j) * n + m];
            a[static_cast<size_t>(i) * n + j] = v / root;
        }
    }
    weights->assign(static_cast<size_t>(inputs_) * outputs_, 0.0);
    biases->assign(outputs_, 0.0);
    std::vector<double> z(n);
    // Each output reuses the one factor: l z = xy is solved downwards, then l^T w = z upwards,
    // overwriting z in place. The last of the n unknowns is the bias.
    for (int o = 0; o < outputs_; ++o) {
        for (int i = 0; i < n; ++i) {
            double v = xy_[static_cast<size_t>(i) * outputs_ + o];
            for (int m = 0; m < i; ++m)
                v -= a[static_cast<size_t>(i) * n + m] * z[m];
            z[i] = v / a[static_cast<size_t>(i) * n + i];
        }
        for (int i = n - 1; i >= 0; --i) {
            double v = z[i];
            for (int m = i + 1; m < n; ++m)
                v -= a[static_cast<size_t>(m) * n + i] * z[m];
            z[i] = v / a[static_cast<size_t>(i) * n + i];
        }
        for (int i = 0; i < inputs_; ++i)
            (*weights)[static_cast<size_t>(i) * outputs_ + o] = z[i];
        (*biases)[o] = z[inputs_];
    }
}

namespace {

// Takes its slot before recursing, so the root is node 0 and a parent precedes its children.
// leafSize must be at least 1; then a set that is split has two or more members and neither half
// is empty.
int32_t BuildNode(const std::vector<float>& prototypes, int dim, int leafSize, std::vector<int32_t> members,
                  TreeData& tree)
{
    const int32_t index = static_cast<int32_t>(tree.nodes.size());
    tree.nodes.emplace_back();
    const auto value = [&](int32_t k, int j) { return prototypes[static_cast<size_t>(k) * dim + j]; };
    if (static_cast<int>(members.size()) <= leafSize) {
        // A leaf is a run of tree.prototypes, which ends up holding each prototype index once,
        // grouped by leaf.
        tree.nodes[index].first = static_cast<int32_t>(tree.prototypes.size());
        tree.nodes[index].count = static_cast<int32_t>(members.size());
        tree.prototypes.insert(tree.prototypes.end(), members.begin(), members.end());
        return index;
    }
    int feature = 0;
    // Starts below any real extent, so a feature is chosen even when all members are equal.
    float widest = -1;
    for (int j = 0; j < dim; ++j) {
        const auto [lo, hi] = std::minmax_element(members.begin(), members.end(),
                                                  [&](int32_t a, int32_t b) { return value(a, j) < value(b, j); });
        if (value(*hi, j) - value(*lo, j) > widest) {
            widest = value(*hi, j) - value(*lo, j);
            feature = j;
        }
    }
    // Ties fall back to the index, so the order, and with it the tree, is fully determined.
    std::sort(members.begin(), members.end(), [&](int32_t a, int32_t b) {
        return value(a, feature) != value(b, feature) ? value(a, feature) < value(b, feature) : a < b;
    });
    const size_t half = members.size() / 2;
    const std::vector<int32_t> sides[2] = {{members.begin(), members.begin() + half},
                                           {members.begin() + half, members.end()}};
    TreeNodeData node;
    node.feature = feature;
    // Halfway between the neighbours across the cut: values 1, 2, 6, 9 give split 4, with bounds 1
    // to 2 and 6 to 9 for the two sides.
    node.split = 0.5f * (value(sides[0].back(), feature) + value(sides[1].front(), feature));
    for (int s = 0; s < 2; ++s) {
        node.low[s] = value(sides[s].front(), feature);
        node.high[s] = value(sides[s].back(), feature);
    }
    node.child[0] = BuildNode(prototypes, dim, leafSize, sides[0], tree);
    node.child[1] = BuildNode(prototypes, dim, leafSize, sides[1], tree);
    // Stored only now: the recursive calls grow tree.nodes and may move its elements, so a
    // reference taken earlier could dangle.
    tree.nodes[index] = node;
    return index;
}

} // namespace

TreeData BuildTree(const std::vector<float>& prototypes, int dimension, int leafSize)
{
    TreeData tree;
    const int32_t count = static_cast<int32_t>(prototypes.size() / dimension);
    std::vector<int32_t> all(count);
    std::iota(all.begin(), all.end(), 0);
    BuildNode(prototypes, dimension, leafSize, all, tree);
    // Starts inverted so that the first prototype sets both bounds. The upper one needs lowest(),
    // since min() for float is a small positive value.
    tree.boxLow.assign(dimension, std::numeric_limits<float>::max());
    tree.boxHigh.assign(dimension, std::numeric_limits<float>::lowest());
    for (int32_t k = 0; k < count; ++k)
        for (int j = 0; j < dimension; ++j) {
            tree.boxLow[j] = std::min(tree.boxLow[j], prototypes[static_cast<size_t>(k) * dimension + j]);
            tree.boxHigh[j] = std::max(tree.boxHigh[j], prototypes[static_cast<size_t>(k) * dimension + j]);
        }
    return tree;
}

} // namespace qx::enhtrain
