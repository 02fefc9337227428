/*
 * Fetches a printer's capabilities by name and passes them to BookletSheetOf with the page code; a
 * failed or null lookup gives nullopt.
 */
#include "tools/qxprint/booklet_sheet.h"

#include "inc/booklet_sheet.h"
#include "inc/vp_cap.h"

namespace qx::print {

std::optional<WORD> BookletSheet(const std::u16string& printer, WORD pageCode)
{
    VPCapabilities* capabilities = nullptr;
    if (VPCapabilities::VPCapGetPointer(capabilities, printer.c_str(), u"") < 0 || capabilities == nullptr)
        return std::nullopt;
    return BookletSheetOf(*capabilities, pageCode);
}

} // namespace qx::print
