#include "tools/qxprint/booklet_sheet.h"

#include "inc/vp_cap.h"

namespace qx::print {
namespace {

constexpr WORD kCapabilityToDevmode = 5;
constexpr WORD kDevmodeToCapability = 6;
constexpr WORD kBookletPages = 0x20;
constexpr WORD kBookletSheets = 0x8020;

} // namespace

std::optional<WORD> BookletSheet(const std::u16string& printer, WORD pageCode)
{
    VPCapabilities* capabilities = nullptr;
    if (VPCapabilities::VPCapGetPointer(capabilities, printer.c_str(), u"") < 0 || capabilities == nullptr)
        return std::nullopt;
    WORD pageId = 0;
    PAPERLIST pages{};
    PAPERLIST sheets{};
    pages.wSelector = kBookletPages;
    sheets.wSelector = kBookletSheets;
    if (capabilities->ConvertPaperSizes(kDevmodeToCapability, pageCode, &pageId) < 0 ||
        capabilities->GetPaperList(&pages) < 0 || capabilities->GetPaperList(&sheets) < 0 || sheets.wCount == 0)
        return pageCode;
    WORD index = 0;
    for (WORD i = 0; i < pages.wCount && i < kPaperListMaxIds; ++i) {
        if (pages.dwPaperIds[i] == pageId) {
            index = i;
            break;
        }
    }
    if (index >= sheets.wCount)
        index = 0;
    WORD sheet = 0;
    if (capabilities->ConvertPaperSizes(kCapabilityToDevmode, static_cast<WORD>(sheets.dwPaperIds[index]), &sheet) < 0)
        return pageCode;
    return sheet;
}

} // namespace qx::print
