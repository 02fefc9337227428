#pragma once
// The numeric work of training: k-means prototypes, ridge least squares and the k-d tree
// over the prototypes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx::enhtrain {

// Rows of `dimension` values each.
struct Points {
    int dimension = 0;
    std::vector<float> values;
    size_t size() const { return values.size() / dimension; }
    const float* operator[](size_t i) const { return values.data() + i * dimension; }
};

// k centres by Lloyd's iterations from a k-means++ start drawn with `seed`; at most
// `sampleLimit` evenly spaced points take part.
std::vector<float> KMeans(const Points& points, int k, int iterations, uint32_t seed, size_t sampleLimit);

// Accumulates the normal equations of y = bias + sum(w_i x_i) for several outputs at once.
class LeastSquares {
public:
    LeastSquares(int inputs, int outputs);
    void Add(const float* x, const float* y);
    size_t count() const { return count_; }
    // Weights (inputs x outputs, input-major) and biases; `ridge` keeps sparse classes tame.
    void Solve(double ridge, std::vector<double>* weights, std::vector<double>* biases) const;

private:
    int inputs_;
    int outputs_;
    size_t count_ = 0;
    std::vector<double> xx_; // (inputs + 1)^2, the last input being the constant 1
    std::vector<double> xy_; // (inputs + 1) x outputs
};

struct TreeNodeData {
    int32_t feature = -1;
    float split = 0;
    float low[2] = {0, 0};
    float high[2] = {0, 0};
    int32_t child[2] = {0, 0};
    int32_t first = 0;
    int32_t count = 0;
};

struct TreeData {
    std::vector<TreeNodeData> nodes;
    std::vector<int32_t> prototypes;
    std::vector<float> boxLow;
    std::vector<float> boxHigh;
};

// Splits at the median of the widest feature until a leaf holds at most `leafSize`.
TreeData BuildTree(const std::vector<float>& prototypes, int dimension, int leafSize);

} // namespace qx::enhtrain
