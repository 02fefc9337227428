/*
 * Words the reason a prepared record cannot print on both sides, or returns nothing when no reason
 * applies. A duplex request is checked by layout first and media second, so a record that fails
 * both is told only of its layout. A booklet is checked by its media alone and shares the media
 * wording.
 */
#include "tools/qxprint/job/two_sided.h"

#include <vector>

#include "inc/two_sided.h"

namespace qx::print {
namespace {

// The two values of pdmDuplex that ask for both sides; TwoSidedRefusal treats any other value as
// one-sided.
constexpr WORD kLongEdge = 2;
constexpr WORD kShortEdge = 3;

std::string LayoutRefusal(const PRIVDEVMODE& record, const ModelChoices& model)
{
    switch (record.pdmLayout) {
    case kLayoutPoster:
        return "--duplex cannot go with --poster: a poster's sheets print on one side, to be joined edge to edge";
    case kLayoutBooklet:
        return "--duplex cannot go with --booklet: a booklet orders the two sides of its folded sheets itself";
    case kLayoutFirstHalf:
    case kLayoutSecondHalf:
        // Two papers are named here: dmPaperSize is the page's own, pdmTargetPaper that of the
        // sheets its halves go on.
        return "--duplex cannot go with " + model.PaperName(static_cast<WORD>(record.dm.dmPaperSize)) +
            " pages: each prints in halves on one side of two " + model.PaperName(record.pdmTargetPaper) + " sheets";
    default:
        return "--duplex cannot go with this layout: the driver prints it on one side";
    }
}

std::string MediaRefusal(const PRIVDEVMODE& record, const ModelChoices& model, const std::string& modelName)
{
    std::vector<std::string> taking;
    for (const MediaChoice& media : model.media)
        if (MediaTakesTwoSided(media.id))
            taking.push_back(media.name);
    // Joins the names as a person would: one gives "A", two "A or B", three "A, B or C".
    std::string names = taking.empty() ? "no media type" : taking.front();
    for (size_t i = 1; i < taking.size(); ++i)
        names += (i + 1 == taking.size() ? " or " : ", ") + taking[i];
    const MediaChoice* chosen = model.MediaById(record.pdmMediaType);
    // The record may carry a media id the model's list does not have, so the name falls back to
    // general words.
    return "two-sided printing takes " + names + " on the " + modelName +
        ", not " + (chosen != nullptr ? chosen->name : "this media type");
}

} // namespace

std::optional<std::string> TwoSidedRefusal(const PRIVDEVMODE& record, const ModelChoices& model,
                                           const std::string& modelName)
{
    if (record.pdmDuplex != kLongEdge && record.pdmDuplex != kShortEdge)
        return std::nullopt;
    if (!LayoutTakesTwoSided(record.pdmLayout))
        return LayoutRefusal(record, model);
    if (!MediaTakesTwoSided(record.pdmMediaType))
        return MediaRefusal(record, model, modelName);
    return std::nullopt;
}

std::optional<std::string> BookletRefusal(const PRIVDEVMODE& record, size_t pages, const ModelChoices& model,
                                          const std::string& modelName)
{
    if (record.pdmLayout != kLayoutBooklet || pages < 2 || MediaTakesTwoSided(record.pdmMediaType))
        return std::nullopt;
    return "--booklet prints on both sides of its folded sheets, and " + MediaRefusal(record, model, modelName);
}

} // namespace qx::print
