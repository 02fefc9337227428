#pragma once
// What the drawing calls keep for a job beside the job data: the realized-object cache, the
// area a paint call classified for its rectangles, and the internal-realization mark.
#include <memory>
#include <string>
#include <vector>

#include "ddi/ddi_job.h"
#include "ddi/draw/objects.h"
#include "inc/page_scan.h"

namespace ddi::draw {

class ImageAccumulator;

struct DrawJob {
    explicit DrawJob(DeviceContext* dc) : cache(dc) {}
    RealizedObjectCache cache;
    const PSIAREA* paintArea = nullptr;
    bool internalRealize = false;
    std::shared_ptr<ImageAccumulator> accumulator;
    // The printer's device-font names, which the job's font list points at.
    std::vector<std::u16string> deviceFonts;
};

// The job's drawing state, made on first use; null without job data.
DrawJob* DrawJobOf(DeviceContext* dc);

} // namespace ddi::draw
