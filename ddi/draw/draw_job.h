#pragma once
// What the drawing calls keep for a job beside the job data: the realized-object cache, the
// area a paint call classified for its rectangles, the internal-realization mark and the
// watermark's fitted font.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ddi/ddi_job.h"
#include "ddi/draw/objects.h"
#include "inc/page_scan.h"

namespace ddi::draw {

class ImageAccumulator;

// What a watermark's font is fitted to its line from.
struct WatermarkFitAsked {
    std::u16string text;
    std::u16string face;
    WORD height = 0;
    BYTE style = 0;
    WORD resolution = 0;
    int escapement = 0;
    BYTE charset = 0;
    WORD step = 0;
    double available = 0;
    bool operator==(const WatermarkFitAsked&) const = default;
};

// The heights a fit ended at: the one last measured, whose font draws, and the one returned.
struct WatermarkFit {
    WatermarkFitAsked asked;
    WORD measured = 0;
    WORD fitted = 0;
};

struct DrawJob {
    explicit DrawJob(DeviceContext* dc) : cache(dc) {}
    RealizedObjectCache cache;
    const PSIAREA* paintArea = nullptr;
    bool internalRealize = false;
    std::shared_ptr<ImageAccumulator> accumulator;
    // The printer's device-font names, which the job's font list points at.
    std::vector<std::u16string> deviceFonts;
    // The last watermark fitted, for the next drawing of the same one: each tile of a poster
    // draws its page's watermark, whose fit tries many large fonts.
    std::optional<WatermarkFit> watermarkFit;
};

// The job's drawing state, made on first use; null without job data.
DrawJob* DrawJobOf(DeviceContext* dc);

} // namespace ddi::draw
