#pragma once
// The 2x interpolator: the output holds every source pixel as a 2 x 2 block; blocks on edges
// and detail are replaced, by a fixed sharpening kernel at moderate contrast and by one of
// 96 trained filters at high contrast.
#include "enhance/classes/class_search.h"
#include "enhance/classes/luminance_plane.h"
#include "enhance/stages.h"

namespace qx::enhance {

// The four output pixels of one channel: top-left, top-right, bottom-left, bottom-right.
struct OutputBlock {
    BYTE* top;    // the channel's byte of the top-left pixel
    BYTE* bottom; // and of the bottom-left pixel
    BYTE& operator[](int n) const { return (n < 2 ? top : bottom)[(n & 1) * 3]; }
};

class Interpolator2x : public ImageStage {
public:
    bool Process(const ImageView& padded, const ImageView& output) override;
    virtual int Classify(const NeighbourFeatures& features);
    // Adds the class's filtered correction to the block's doubled value (`window` centre).
    virtual void ApplyClassFilter(const float* window, int k, const OutputBlock& block);
    static void ApplyFixedKernel(const float* window, const OutputBlock& block);

protected:
    BYTE active_[3] = {0, 0, 0}; // blue, green, red
    int32_t class_ = 0;
};

// Four prototypes a step in the search; the four outputs of a block at once, rounded to
// the nearest value.
class Interpolator2xSse final : public Interpolator2x {
public:
    explicit Interpolator2xSse(Kernels kernels);
    int Classify(const NeighbourFeatures& features) override;
    void ApplyClassFilter(const float* window, int k, const OutputBlock& block) override;

private:
    Kernels kernels_;
    std::vector<float> grouped_;
};

class Interpolator2xTree final : public Interpolator2x {
public:
    int Classify(const NeighbourFeatures& features) override;
};

// Sets the red byte of every output pixel to 255.
class InterpolatorDiagnostic final : public ImageStage {
public:
    bool Process(const ImageView& padded, const ImageView& output) override;
};

class InterpolatorNone final : public ImageStage {
public:
    bool Process(const ImageView&, const ImageView&) override { return true; }
};

} // namespace qx::enhance
