#pragma once
// The same-size class-based filter: flat pixels stay, lightly textured ones take their
// 3 x 3 means, edges and detail one of 30 trained 5 x 5 filters chosen by classifying the
// pixel's luminance neighbourhood.
#include "enhance/classes/class_search.h"
#include "enhance/classes/luminance_plane.h"
#include "enhance/stages.h"

namespace qx::enhance {

class ClassFilterStage : public ImageStage {
public:
    bool Process(const ImageView& padded, const ImageView& output) override;
    // Class 0..29 of the window's differences (normalised here).
    virtual int Classify(const WindowFeatures& features);
    // The class's filter over one channel's 25 values.
    virtual float ApplyClassFilter(const float* window, int k);

protected:
    int32_t class_ = 0;
};

// Four prototypes a step in the search, four taps a step in the filter sum.
class ClassFilterSse final : public ClassFilterStage {
public:
    explicit ClassFilterSse(Kernels kernels);
    int Classify(const WindowFeatures& features) override;
    float ApplyClassFilter(const float* window, int k) override;

private:
    Kernels kernels_;
    std::vector<float> grouped_;
};

class ClassFilterTree final : public ClassFilterStage {
public:
    int Classify(const WindowFeatures& features) override;
};

class FilterStageNone final : public ImageStage {
public:
    bool Process(const ImageView&, const ImageView&) override { return true; }
};

} // namespace qx::enhance
