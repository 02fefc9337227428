#pragma once
// The four stage interfaces of the engine. Each stage is chosen once, when the engine is
// built; the variants that do nothing keep the engine's paths uniform.
#include "enhance/image_view.h"

#include <cstdint>

namespace qx::enhance {

class ToneStage {
public:
    virtual ~ToneStage() = default;
    // Over the whole source, once at Open.
    virtual int32_t Analyze(const ImageView& image) = 0;
    // In place, on a working copy or the output.
    virtual int32_t Apply(const ImageView& image) = 0;
};

// A rectangle mapped to the reduced grid of a replicated image.
struct ReducedRect {
    RECT source{};          // the source area those cells cover
    int32_t width = 0;      // reduced cells across
    int32_t height = 0;     // reduced cells down
    int32_t margins[4] = {}; // cells of surroundings taken: left, top, right, bottom
};

class ReplicationStage {
public:
    virtual ~ReplicationStage() = default;
    virtual int32_t Analyze(const ImageView& image) = 0;
    virtual bool IsActive() const = 0;
    // True when active and the rectangle covers at least one reduced cell each way.
    virtual bool Check(const RECT& rect) const = 0;
    // 0 with the result when mapped; -1 when the detector maps nothing (inactive) or the
    // rectangle lies outside the image. A detector that never maps returns 0 and leaves the
    // result alone.
    virtual int32_t MapRect(const RECT& rect, int32_t margin, ReducedRect* result) const = 0;
};

// The same-size filter and the 2x interpolator: read a padded working copy, overwrite the
// output pixels they improve. False when they could not run (the output keeps its copy).
class ImageStage {
public:
    virtual ~ImageStage() = default;
    virtual bool Process(const ImageView& padded, const ImageView& output) = 0;
};

} // namespace qx::enhance
