#pragma once
// The object behind VDApiCreate: one engine bound to one source image.
#include "enhance/vd_engine.h"
#include "enhance/work_bitmap.h"
#include "inc/vd_api.h"

#include <memory>
#include <string_view>

namespace qx::enhance {

class VDApiObject final : public VDApi {
public:
    // Stages as the stage-choice text gives them; SSE variants only when `sse`. The spare
    // text is kept and never read.
    VDApiObject(std::u16string_view stageChoice, bool sse, std::u16string_view spareChoice = {});

    int32_t Open(const BYTE* pixels, const VDImageDesc* source, const VDSettings* settings) override;
    int32_t Release() override;
    int32_t GetOutputInfo(const RECT* rect, const VDImageDesc* destination, int32_t* workSize,
                          VDImageDesc* output) override;
    int32_t Process(const RECT* rect, const VDImageDesc* destination, BYTE* outputPixels,
                    VDImageDesc* output) override;

    const VDEngine& engine() const { return engine_; }

private:
    int32_t OpenSource(const BYTE* pixels, const VDImageDesc& source, const VDSettings& settings);
    // The path and output of a rectangle; -1 when the rectangle or a size is refused.
    int32_t Plan(const RECT& rect, const VDImageDesc& destination, int32_t* workSize, VDImageDesc* output) const;
    int32_t Run(int32_t path, const RECT& rect, const WorkBitmap& target);
    int32_t RunStage(int32_t path, const WorkBitmap& copy, const WorkBitmap& target);

    VDEngine engine_;
    VDSettings settings_{};
    std::unique_ptr<WorkBitmap> source_;
};

} // namespace qx::enhance
