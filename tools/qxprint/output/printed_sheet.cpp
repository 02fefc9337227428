#include "tools/qxprint/output/printed_sheet.h"

#include "inc/vp_cap.h"

namespace qx::print {
namespace {

constexpr WORD kConvertDevmodeToCapability = 6;
constexpr WORD kPortrait = 1;

} // namespace

std::optional<PAPERFORMAT> PrintedSheet(const std::u16string& printer, const PRIVDEVMODE& record, WORD paper)
{
    VPCapabilities* capabilities = nullptr;
    WORD paperId = 0;
    if (VPCapabilities::VPCapGetPointer(capabilities, printer.c_str(), u"") < 0 || capabilities == nullptr ||
        capabilities->ConvertPaperSizes(kConvertDevmodeToCapability, paper, &paperId) != 0)
        return std::nullopt;
    // Asked as the driver asks it for the job's own paper, fed as a portrait page is.
    PAPERFORMAT sheet{};
    if (capabilities->GetPaperFormat(&sheet, paperId, record.pdmXRes, record.pdmYRes, kPortrait, record.pdmCustomWidth,
                                     record.pdmCustomHeight, (record.pdmFlags & kJobFlagEqualMargins) != 0, 0) < 0 ||
        sheet.dwWidth == 0 || sheet.dwHeight == 0)
        return std::nullopt;
    return sheet;
}

} // namespace qx::print
