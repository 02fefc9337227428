/*
 * Learns one small linear filter per class of pixel, for restoring softened images and for
 * doubling image size. Both trainers take the same path: degrade each original, keep the pixels
 * that pass the gates, cluster their normalised features into prototypes, give each sample to its
 * nearest prototype, then solve a least-squares fit per class from the 25-tap windows to the
 * original's pixels. Class indices tie prototypes, coefficients, biases and tree together, so the
 * prototype order must be final before any fitting starts. The samples' images refer back to the
 * originals by pointer, so the caller's vector must stay unchanged during a call.
 */
#include "tools/enhtrain/training.h"

#include "enhance/classes/class_search.h"
#include "enhance/classes/class_tables.h"
#include "tools/enhtrain/padded.h"

#include <algorithm>
#include <numeric>

namespace qx::enhtrain {
namespace {

using enhance::kTaps;

constexpr int kIterations = 25;
constexpr size_t kClusteringSamples = 60000;
constexpr size_t kFewestSamples = 200; // a class with fewer takes the filter fitted to all
constexpr double kRidge = 1.0;
constexpr int kLeafSize = 3;
constexpr float kFilterStart = 9999.9f;
constexpr float kFilterEarly = 4.0f;
// Used both when counting classes in RarestFirst and when assigning samples to fits; the two must
// agree, or the class moved to the front may not be the rarest one in the fits.
constexpr float kInterpolatorStart = 99999997952.0f;
constexpr float kInterpolatorEarly = 2.0f;

// Calls visit(x, y, rows) for every pixel of a padded image.
template <class Visit>
void ForEachPixel(const PaddedImage& padded, Visit visit)
{
    // Coordinates exclude the two-pixel border, so x and y match those of the unpadded image and
    // the border serves only as neighbours. The rows are fetched once per line and shared by its
    // pixels.
    for (int32_t y = 0; y < padded.height(); ++y) {
        const enhance::WindowRows rows = enhance::RowsAround(padded.view, y);
        for (int32_t x = 0; x < padded.width(); ++x)
            visit(x, y, rows);
    }
}

// A solved class: weights input-major by output, and biases.
struct Fit {
    // With four outputs, the weight from tap 3 to output 2 is at 3 * 4 + 2 = 14.
    std::vector<double> weights;
    std::vector<double> biases;
};

Fit SolveOr(const LeastSquares& own, const Fit& fallback)
{
    // A class with 199 samples takes the fallback and one with 200 is solved; an empty class is
    // covered too. The fallback must therefore be solved first.
    if (own.count() < kFewestSamples)
        return fallback;
    Fit fit;
    own.Solve(kRidge, &fit.weights, &fit.biases);
    return fit;
}

// Moves the least populated class to index 0 (the interpolator's class 0 is its fixed
// kernel, so the class it gives up should be the rarest).
std::vector<float> RarestFirst(const std::vector<float>& prototypes, int dimension, const Points& points)
{
    const int k = static_cast<int>(prototypes.size() / dimension);
    std::vector<size_t> counts(k, 0);
    for (size_t i = 0; i < points.size(); ++i)
        ++counts[enhance::NearestPlain(points[i], dimension, prototypes.data(), k, 3, kInterpolatorStart,
                                       kInterpolatorEarly)];
    // Ties go to the lowest index, and a class that attracted no points counts as the rarest.
    const int rarest = static_cast<int>(std::min_element(counts.begin(), counts.end()) - counts.begin());
    std::vector<float> ordered = prototypes;
    // Only two prototypes trade places; the others keep their index.
    std::swap_ranges(ordered.begin(), ordered.begin() + dimension, ordered.begin() + rarest * dimension);
    return ordered;
}

// Position in the half-size image without its border, with features already normalised.
struct InterpolatorSample {
    int32_t x, y;
    enhance::NeighbourFeatures features;
};

// The pixels the interpolator gives to a trained class, with their features.
std::vector<InterpolatorSample> InterpolatorSamples(const PaddedImage& padded)
{
    std::vector<InterpolatorSample> samples;
    ForEachPixel(padded, [&](int32_t x, int32_t y, const enhance::WindowRows& rows) {
        const float* centre = padded.Luminance(x, y);
        if (enhance::LuminanceRange3x3(centre, padded.plane.width()) < enhance::kHighContrast)
            return;
        // One active channel is enough to keep the pixel; the inactive ones are skipped later,
        // when windows are gathered.
        if (!rows.Active(x, 0) && !rows.Active(x, 1) && !rows.Active(x, 2))
            return;
        InterpolatorSample s{x, y, enhance::NeighbourFeaturesAt(centre, padded.plane.width())};
        // This test must see the raw differences, so it comes before Normalise, which rewrites
        // them in place.
        if (enhance::LooksDithered(s.features))
            return;
        enhance::Normalise(s.features.differences.data(), enhance::kNeighbourFeatures, s.features.energy);
        samples.push_back(s);
    });
    return samples;
}

struct Pair {
    PaddedImage half;
    // Borrowed from the caller's vector, not owned.
    const BgrImage* original;
    std::vector<InterpolatorSample> samples;
};

} // namespace

InterpolatorTables TrainInterpolator(const std::vector<BgrImage>& originals)
{
    constexpr int kClasses = enhance::kInterpolatorClasses;
    constexpr int kDim = enhance::kNeighbourFeatures;
    std::vector<Pair> pairs;
    // Features of all images lie end to end, kDim floats a sample, so clustering sees the whole
    // training set at once.
    Points points{kDim, {}};
    for (const BgrImage& original : originals) {
        Pair pair{PaddedImage(HalveByBoxes(original)), &original, {}};
        pair.samples = InterpolatorSamples(pair.half);
        for (const InterpolatorSample& s : pair.samples)
            points.values.insert(points.values.end(), s.features.differences.begin(), s.features.differences.end());
        pairs.push_back(std::move(pair));
    }
    InterpolatorTables tables;
    // The reordering has to come before the fits: sums, coefficients and means below are all
    // stored by class index.
    tables.prototypes = RarestFirst(KMeans(points, kClasses, kIterations, 9105, kClusteringSamples), kDim, points);

    std::vector<LeastSquares> fits(kClasses, LeastSquares(kTaps, enhance::kBlockPixels));
    // Receives every window that any class receives, giving the general fit for classes with too
    // few of their own.
    LeastSquares all(kTaps, enhance::kBlockPixels);
    std::vector<std::vector<double>> tapSums(kClasses, std::vector<double>(kTaps, 0.0));
    std::vector<size_t> counts(kClasses, 0);
    float window[kTaps];
    float targets[enhance::kBlockPixels];
    for (const Pair& pair : pairs) {
        for (const InterpolatorSample& s : pair.samples) {
            const int k = enhance::NearestPlain(s.features.differences.data(), kDim, tables.prototypes.data(), kClasses,
                                                3, kInterpolatorStart, kInterpolatorEarly);
            const enhance::WindowRows rows = enhance::RowsAround(pair.half.view, s.y);
            // Each active channel is an example of its own, so one pixel can add up to three
            // windows to its class, and counts holds windows rather than pixels.
            for (int c = 0; c < 3; ++c) {
                if (!rows.Active(s.x, c))
                    continue;
                rows.Channel(s.x, c, window);
                // n runs over the 2 x 2 block, column from the low bit and row from n / 2: for the
                // sample at (5, 7), n = 3 reads the original at (11, 15). The target is the
                // difference from the centre tap, so a centre of 100 under an original of 108 asks
                // for a correction of 8.
                for (int n = 0; n < enhance::kBlockPixels; ++n)
                    targets[n] = static_cast<float>(pair.original->Pixel(2 * s.x + (n & 1), 2 * s.y + n / 2)[c]) -
                                 window[kTaps / 2];
                fits[k].Add(window, targets);
                all.Add(window, targets);
                for (int t = 0; t < kTaps; ++t)
                    tapSums[k][t] += window[t];
                ++counts[k];
            }
        }
    }
    Fit general;
    all.Solve(kRidge, &general.weights, &general.biases);
    tables.coefficients.resize(static_cast<size_t>(kClasses) * kTaps * enhance::kBlockPixels);
    tables.biases.resize(static_cast<size_t>(kClasses) * enhance::kBlockPixels);
    tables.means.resize(static_cast<size_t>(kClasses) * kTaps);
    for (int k = 0; k < kClasses; ++k) {
        // A sparse class takes the general weights but keeps its own tap means; only a class with
        // no windows at all uses 128. Any means give the same output, as long as the bias below is
        // built from those very values.
        const Fit fit = SolveOr(fits[k], general);
        // The stage subtracts the class's tap means before weighting, so the bias takes
        // back what the means remove.
        for (int t = 0; t < kTaps; ++t)
            tables.means[k * kTaps + t] = counts[k] > 0 ? static_cast<float>(tapSums[k][t] / counts[k]) : 128.0f;
        for (int n = 0; n < enhance::kBlockPixels; ++n) {
            // For a single tap with weight 0.5, mean 100 and fitted bias 2, the stored bias is 52.
            // A tap of 110 then gives 0.5 * 10 + 52 = 57, the same as 0.5 * 110 + 2.
            double bias = fit.biases[n];
            for (int t = 0; t < kTaps; ++t) {
                const double w = fit.weights[t * enhance::kBlockPixels + n];
                // Ordered by class, then tap, then output: class 2, tap 3, output 1 is at (2 * 25
                // + 3) * 4 + 1 = 213.
                const size_t at = (static_cast<size_t>(k) * kTaps + t) * enhance::kBlockPixels + n;
                tables.coefficients[at] = static_cast<float>(w);
                bias += w * tables.means[k * kTaps + t];
            }
            tables.biases[k * enhance::kBlockPixels + n] = static_cast<float>(bias);
        }
    }
    // Built from the reordered prototypes, so that the tree and the tables speak of the same
    // classes.
    tables.tree = BuildTree(tables.prototypes, kDim, kLeafSize);
    return tables;
}

namespace {

struct FilterSample {
    int32_t x, y;
    std::array<float, enhance::kWindowFeatures> features;
};

std::vector<FilterSample> FilterSamples(const PaddedImage& padded)
{
    std::vector<FilterSample> samples;
    ForEachPixel(padded, [&](int32_t x, int32_t y, const enhance::WindowRows&) {
        const float* centre = padded.Luminance(x, y);
        // A range exactly at the threshold is left out here, while the interpolator's gate keeps
        // one equal to its own.
        if (!(enhance::LuminanceRange3x3(centre, padded.plane.width()) > enhance::kFilterTextured))
            return;
        enhance::WindowFeatures f = enhance::WindowFeaturesAt(centre, padded.plane.taps());
        enhance::Normalise(f.differences.data(), enhance::kWindowFeatures, f.energy);
        samples.push_back({x, y, f.differences});
    });
    return samples;
}

} // namespace

FilterTables TrainFilter(const std::vector<BgrImage>& originals)
{
    constexpr int kClasses = enhance::kFilterClasses;
    constexpr int kDim = enhance::kWindowFeatures;
    struct Soft {
        PaddedImage soft;
        const BgrImage* original;
        std::vector<FilterSample> samples;
    };
    std::vector<Soft> softs;
    Points points{kDim, {}};
    for (const BgrImage& original : originals) {
        Soft s{PaddedImage(Soften(original)), &original, {}};
        s.samples = FilterSamples(s.soft);
        for (const FilterSample& f : s.samples)
            points.values.insert(points.values.end(), f.features.begin(), f.features.end());
        softs.push_back(std::move(s));
    }
    FilterTables tables;
    // No class is reserved in the filter, so the prototypes stay in the order clustering gives
    // them.
    tables.prototypes = KMeans(points, kClasses, kIterations, 9104, kClusteringSamples);

    std::vector<LeastSquares> fits(kClasses, LeastSquares(kTaps, 1));
    LeastSquares all(kTaps, 1);
    float window[kTaps];
    for (const Soft& s : softs) {
        for (const FilterSample& f : s.samples) {
            const int k = enhance::NearestPlain(f.features.data(), kDim, tables.prototypes.data(), kClasses, kDim / 2,
                                                kFilterStart, kFilterEarly);
            const enhance::WindowRows rows = enhance::RowsAround(s.soft.view, f.y);
            // Each channel has its own threshold, and one that is too flat around the pixel adds
            // nothing to the fit even though the pixel's luminance passed.
            for (const auto& channel : enhance::kFilteredChannels) {
                if (rows.ChannelRange3x3(f.x, channel.channel) < channel.threshold)
                    continue;
                rows.Channel(f.x, channel.channel, window);
                // The target is the original's value itself, not a difference from the centre tap,
                // and no means are subtracted, so the fitted bias is stored as it is.
                const float target = s.original->Pixel(f.x, f.y)[channel.channel];
                fits[k].Add(window, &target);
                all.Add(window, &target);
            }
        }
    }
    Fit general;
    all.Solve(kRidge, &general.weights, &general.biases);
    tables.coefficients.resize(static_cast<size_t>(kClasses) * kTaps);
    tables.biases.resize(kClasses);
    for (int k = 0; k < kClasses; ++k) {
        const Fit fit = SolveOr(fits[k], general);
        // With a single output the weight index is simply the tap.
        for (int t = 0; t < kTaps; ++t)
            tables.coefficients[k * kTaps + t] = static_cast<float>(fit.weights[t]);
        tables.biases[k] = static_cast<float>(fit.biases[0]);
    }
    tables.tree = BuildTree(tables.prototypes, kDim, kLeafSize);
    return tables;
}

} // namespace qx::enhtrain
