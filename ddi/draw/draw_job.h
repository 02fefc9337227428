#pragma once
// What the drawing calls keep for a job beside the job data: the realized-object cache, the
// area a paint call classified for its rectangles, the internal-realization mark, and the
// watermark's fitted font and drawn characters.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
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

// A watermark character drawn in its cell: the cell's bitmap header and its bits, as laid
// over the page.
struct WatermarkCell {
    std::vector<BYTE> info;
    std::vector<BYTE> bits;
};

// The cells of the last watermark drawn, by character and its place in the cell: every band,
// tile and page draws the same characters again, and drawing one takes a cell the size of
// several characters.
struct WatermarkCells {
    // Cells are kept up to this many bytes; past it a character is drawn each time.
    static constexpr size_t kMostBytes = size_t{32} << 20;
    WatermarkFitAsked asked;
    DWORD colour = 0;
    std::map<std::tuple<char16_t, int, int>, WatermarkCell> cells;
    size_t bytes = 0;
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
    std::optional<WatermarkCells> watermarkCells;
};

// The job's drawing state, made on first use; null without job data.
DrawJob* DrawJobOf(DeviceContext* dc);

} // namespace ddi::draw
