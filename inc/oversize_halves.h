#pragma once
// An oversize page (17 x 22 inches, A2) prints in two halves, each across one sheet below it.
// Job preparation, which gives the driver entry its page, and the back end, which cuts the
// page into its halves, lay it out by this one rule, so their halves agree to the dot.
#include <algorithm>

#include "inc/capability_records.h"
#include "inc/paper_format_extent.h"

// The printable extent of a format down its height, or across its width.
inline LONG PrintableSide(const PAPERFORMAT& format, bool height)
{
    return static_cast<LONG>(height ? qx::PrintableHeight(format) : qx::PrintableWidth(format));
}

// Each half is half the page's printable side or the sheet's printable side, whichever is
// shorter, in whole bytes of dots; the page's outer margins take what is left, so the two
// halves fill their sheets exactly and meet at the cut. `upperAndLower` halves the page
// down its height, else across its width.
inline void TrimToTwoSheets(PAPERFORMAT& page, LONG sheetSide, bool upperAndLower)
{
    const LONG pageSide = PrintableSide(page, upperAndLower);
    const LONG half = std::min(pageSide / 2, sheetSide) & ~LONG{7};
    const LONG excess = pageSide - 2 * half;
    if (half <= 0 || excess <= 0)
        return;
    WORD& before = upperAndLower ? page.wTopMargin : page.wLeftMargin;
    WORD& after = upperAndLower ? page.wBottomMargin : page.wRightMargin;
    before = static_cast<WORD>(before + excess / 2);
    after = static_cast<WORD>(after + excess - excess / 2);
}
