#pragma once
// The object behind VDApiCreate: one engine bound to one source image.
#include "enhance/engine/vd_engine.h"
#include "enhance/work/work_bitmap.h"
#include "inc/vd_api.h"

#include <memory>
#include <string_view>

namespace qx::enhance {

// The stages read two rows around every row they write, and a padded copy takes those rows
// from the source, so a rectangle can be worked in strips of rows: the working copy and the
// stages' luminance plane then take a strip's memory instead of a page image's (tens of MB
// for a photograph, each page of it a fresh-page fault).
inline constexpr int32_t kDefaultStripRows = 64;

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

    // Rows of the rectangle that the filter and interpolation paths work at a time; 0 works
    // the whole rectangle in one piece. Every strip height gives the same pixels.
    void SetStripRows(int32_t rows) { stripRows_ = rows; }

private:
    int32_t OpenSource(const BYTE* pixels, const VDImageDesc& source, const VDSettings& settings);
    // The path and output of a rectangle; -1 when the rectangle or a size is refused.
    int32_t Plan(const RECT& rect, const VDImageDesc& destination, int32_t* workSize, VDImageDesc* output) const;
    int32_t Run(int32_t path, const RECT& rect, const WorkBitmap& target);
    int32_t RunStrips(int32_t path, const RECT& rect, const WorkBitmap& target);
    int32_t RunStage(int32_t path, const WorkBitmap& copy, const WorkBitmap& target);

    VDEngine engine_;
    VDSettings settings_{};
    std::unique_ptr<WorkBitmap> source_;
    int32_t stripRows_ = kDefaultStripRows;
};

} // namespace qx::enhance
