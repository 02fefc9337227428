#pragma once
// The layout step of the page data: how the application's page is scaled and placed on the
// sheet for the job's layout word.
#include "inc/page_data.h"

namespace qx::engine {

struct LayoutInputs {
    WORD jobFlags;
    // The sheet is the target paper, not the job's own paper.
    bool targetPaperUsed;
    // The job paper's format at the graphics-engine resolution.
    PAPERFORMAT jobPaper;
    // Its capability paper id.
    WORD jobPaperId;
};

// The layout's by-product (a scale percent, a length or 0), or -4 for a zero extent.
int32_t ApplyLayout(PUBLICPAGEDATA& pd, DeviceContext& dc, const LayoutInputs& in);

} // namespace qx::engine
