/*
 * Looks up the paper a booklet is printed on, and wraps a job's record choices so that the record
 * names that paper. The wrapper runs the caller's choices first, since they may set the layout and
 * paper size the lookup depends on.
 */
#include "tools/qxprint/job/booklet_sheet.h"

#include <utility>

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

RecordChoices OnBookletSheet(const std::u16string& printer, RecordChoices choose)
{
    return [printer, choose = std::move(choose)](PRIVDEVMODE& record) {
        if (choose)
            choose(record);
        if (record.pdmLayout != kLayoutBooklet)
            return;
        // Without capability data, pdmTargetPaper keeps the value it had.
        if (const std::optional<WORD> sheet = BookletSheet(printer, static_cast<WORD>(record.dm.dmPaperSize)))
            record.pdmTargetPaper = *sheet;
    };
}

} // namespace qx::print
