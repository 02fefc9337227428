/*
 * Words the refusal of an option that is lost when oversize pages print in halves on two sheets,
 * or returns nothing where the layout is another or no such option is given.
 */
#include "tools/qxprint/oversize_refusal.h"

namespace qx::print {
namespace {

constexpr WORD kFullSize = 100;

std::string PaperCalled(const ModelChoices& model, WORD code)
{
    const PaperChoice* paper = model.PaperByCode(code);
    return paper != nullptr ? paper->name : "this paper";
}

// The option the halves would drop, if any.
std::optional<std::string> DroppedOption(const JobOptions& options)
{
    // The order here decides which option is named: with --watermark and --booklet both given, the
    // message speaks of the watermark alone.
    if (options.watermark)
        return "--watermark";
    if (options.booklet)
        return "--booklet";
    // A scale of 100 changes nothing about the halves, so it is no conflict.
    if (options.scale && *options.scale != kFullSize)
        return "--scale";
    return std::nullopt;
}

} // namespace

std::optional<std::string> OversizeRefusal(const JobOptions& options, const PRIVDEVMODE& record,
                                           const ModelChoices& model)
{
    if (record.pdmLayout != kLayoutFirstHalf && record.pdmLayout != kLayoutSecondHalf)
        return std::nullopt;
    const std::optional<std::string> option = DroppedOption(options);
    if (!option)
        return std::nullopt;
    const std::string page = PaperCalled(model, static_cast<WORD>(record.dm.dmPaperSize));
    const std::string halves = *option + " cannot go with " + page + " pages: each prints in halves on two " +
        PaperCalled(model, record.pdmTargetPaper) + " sheets";
    if (*option == "--watermark")
        return halves + ", which carry no watermark; with --pages-per-sheet or --poster the watermark prints";
    if (*option == "--booklet")
        return halves + ", not folded into a booklet; choose a smaller paper for a booklet";
    // Only --scale is left by now, as DroppedOption returns one of three names.
    return halves + " at full size; --pages-per-sheet prints them smaller on one sheet";
}

} // namespace qx::print
