#pragma once
// The engine of one image: its four stages, chosen from the library's stage-choice text,
// and the decisions of which path a rectangle takes and how large its output is.
#include "enhance/stages.h"
#include "inc/vd_api.h"

#include <memory>
#include <string_view>

namespace qx::enhance {

struct VDEngine {
    std::unique_ptr<ToneStage> tone;
    std::unique_ptr<ImageStage> interpolator;
    std::unique_ptr<ImageStage> filter;
    std::unique_ptr<ReplicationStage> detector;
    char16_t stageChoice[128] = {};
    char16_t spareChoice[128] = {};

    // Position 0 the interpolator, 1 the filter, 2 the replication detector, 3 the tone
    // stage; each digit's low byte picks the variant. A stage that cannot be allocated is
    // left null and skipped.
    void ChooseStages(std::u16string_view choice, bool sse);
};

// The path of a rectangle printed at the destination's size, before and after the flags.
int32_t DecidePath(const ReplicationStage* detector, const RECT& rect, const VDImageDesc& destination, uint32_t quality,
                   int32_t flags);

// Fills the output's size for the path and the work size; false when a size passes
// INT32_MAX or the rectangle cannot be mapped.
bool ComputeOutputGeometry(int32_t path, const RECT& rect, const ReplicationStage* detector, VDImageDesc* output,
                           int32_t* workSize);

} // namespace qx::enhance
