/*
 * Prints a job's registered pages in one or two passes. RendDuplexDoc runs RendDoc for pass 0 and,
 * after a turn-over command, for pass 1. RendDoc walks the output positions, and RenderPosition
 * asks PeekNextPage which page, if there is one, belongs at each. A negative status ends the walk
 * and goes straight back to the caller.
 */
#include "engine/doc/doc_internal.h"
#include "engine/doc/doc_printer.h"
#include "engine/doc/document.h"
#include "engine/doc/page_order.h"

using namespace qx::doc;

namespace {

// The code lands in bits 12 to 14 of the banner command; paper ids not listed share 0x2000.
DWORD BannerSizeCode(WORD paperId)
{
    switch (paperId) {
    case 3: case 19:
        return 0x1000;
    case 20: case 34:
        return 0x4000;
    case 21: case 28:
        return 0x3000;
    default:
        return 0x2000;
    }
}

} // namespace

int32_t Document::PeekNextPage(Page** page, WORD* pageNumber, WORD index, SHORT pass)
{
    *page = nullptr;
    const int32_t status = PageOrderNumber(outputOptions, pass, isBooklet != 0, registeredPages, index, pageNumber);
    if (status < 0)
        return LogError(status, 1321);
    if (*pageNumber != 0)
        *page = static_cast<Page*>(pages.Peek(*pageNumber, FALSE, FALSE));
    return 0;
}

int32_t Document::SendBanner(DeviceContext* dc)
{
    if (pVirtualPrinter == nullptr)
        return -4;
    // 3 pages in 2 copies give 6, which with paper 20 makes 0x4006 the low word of the command.
    const DWORD sheets = (DWORD{dc->wPageCount} * dc->wCopies) & 0xFFFF;
    return DocVPSendSpecialCommand(pVirtualPrinter, dc, kSpecialBanner | BannerSizeCode(dc->wBannerPaperId) | sheets,
                                   0);
}

int32_t Document::RenderPosition(DeviceContext* dc, WORD k, SHORT pass, SHORT copies)
{
    Page* page = nullptr;
    WORD number = 0;
    int32_t status = PeekNextPage(&page, &number, k, pass);
    if (status < 0)
        return status;
    // A null page is valid only with number 0, a blank side; any other number must be found in the
    // list.
    if (page == nullptr && number != 0)
        return LogError(-4, 1522);
    // A page that has page data is passed over without a blank in its place, and is not closed
    // here.
    if (page != nullptr && page->GetPageData() != 0)
        return 0;
    dc->pCurrentPage = page;
    for (SHORT copy = 1; copy <= copies; ++copy) {
        const LONG last = copy == copies ? 1 : 0;
        status = page == nullptr ? DocVPEmitBlankPage(pVirtualPrinter, dc) : page->RenderPage(dc, last, 0, 0, 0);
        if (status < 0)
            return status;
    }
    // Collated copies bring the same page back in the next round, so a close with 0 must leave it
    // fit to be rendered again.
    return page != nullptr ? page->ClosePage(dc, 0) : 0;
}

int32_t Document::RendDoc(DeviceContext* dc, SHORT pass)
{
    if (pVirtualPrinter == nullptr)
        return LogError(-4, 0);
    const bool collated = IsCollated() != 0;
    // Collated copies repeat the whole walk, others repeat each position: 3 pages twice give 1 2 3
    // 1 2 3 or 1 1 2 2 3 3.
    const SHORT rounds = collated ? copyCount : 1;
    const SHORT copies = collated ? 1 : copyCount;
    if (LayoutWord(dc) == kLayoutBanner) {
        const int32_t status = SendBanner(dc);
        if (status < 0)
            return status;
    }
    // Each manual pass prints half the sides, rounded up: 5 pages take 3 positions per pass, one
    // of them blank in the pass of even pages.
    const WORD count = (outputOptions & kDocOutManualDuplex) != 0 ? static_cast<WORD>((registeredPages + 1) / 2)
                                                                  : registeredPages;
    for (SHORT round = 0; round < rounds; ++round)
        for (WORD k = 1; k <= count; ++k) {
            const int32_t status = RenderPosition(dc, k, pass, copies);
            if (status < 0)
                return status;
        }
    return 0;
}

int32_t Document::RendDuplexDoc(DeviceContext* dc)
{
    int32_t status = RendDoc(dc, 0);
    if (status < 0 || registeredPages <= 1 || (dc->dwFlags & kDCFlagSecondDuplexPass) == 0)
        return status;
    const DWORD command =
        (outputOptions & kDocOutTurnOverAlternate) != 0 ? kSpecialTurnOverAlternate : kSpecialTurnOver;
    status = DocVPSendSpecialCommand(pVirtualPrinter, dc, command, 0);
    if (status < 0)
        return status;
    return RendDoc(dc, 1);
}
