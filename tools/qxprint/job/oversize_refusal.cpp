/*
 * Decides whether a prepared record loses something the options asked for, and words the refusal
 * if so. The record's layout is tested first: unless it is one of the two half-page values, the
 * options are not looked at. DroppedOption then picks the option to name, and OversizeRefusal
 * joins it to the names of the page's paper and of the target paper the halves go on.
 */
#include "tools/qxprint/job/oversize_refusal.h"

namespace qx::print {
namespace {

constexpr WORD kFullSize = 100;

// An option the halves would drop, and what the person can do instead.
struct Dropped {
    const char* option;
    const char* instead;
};

// The first match wins, so a job with both a watermark and a booklet is told of the watermark
// alone.
std::optional<Dropped> DroppedOption(const JobOptions& options)
{
    if (options.watermark)
        return Dropped{"--watermark",
                       ", which carry no watermark; with --pages-per-sheet or --poster the watermark prints"};
    if (options.booklet)
        return Dropped{"--booklet", ", not folded into a booklet; choose a smaller paper for a booklet"};
    // An explicit scale of 100 passes, since the halves print at full size anyway; 99 or 101 is
    // refused.
    if (options.scale && *options.scale != kFullSize)
        return Dropped{"--scale", " at full size; --pages-per-sheet prints them smaller on one sheet"};
    return std::nullopt;
}

} // namespace

std::optional<std::string> OversizeRefusal(const JobOptions& options, const PRIVDEVMODE& record,
                                           const ModelChoices& model)
{
    if (record.pdmLayout != kLayoutFirstHalf && record.pdmLayout != kLayoutSecondHalf)
        return std::nullopt;
    const std::optional<Dropped> dropped = DroppedOption(options);
    if (!dropped)
        return std::nullopt;
    const std::string page = model.PaperName(static_cast<WORD>(record.dm.dmPaperSize));
    return std::string(dropped->option) + " cannot go with " + page + " pages: each prints in halves on two " +
           model.PaperName(record.pdmTargetPaper) + " sheets" + dropped->instead;
}

} // namespace qx::print
