#pragma once
// The paper a booklet prints on, which is not the paper of its pages. The driver picks it and
// the print host, which must tell the person which paper to load, asks the same question.
#include "inc/vp_cap.h"

// The DEVMODE paper code of the sheet a booklet of `pageCode` pages prints on: the entry at
// the page's position in the model's list of booklet sheets (the first sheet when the page is
// not listed); the page's own paper when the capability data cannot say.
inline WORD BookletSheetOf(VPCapabilities& capabilities, WORD pageCode)
{
    constexpr WORD kIdToDevmode = 5;
    constexpr WORD kDevmodeToId = 6;
    constexpr WORD kBookletPageList = 0x20;
    constexpr WORD kBookletSheetList = 0x8020;
    WORD pageId = 0;
    if (capabilities.ConvertPaperSizes(kDevmodeToId, pageCode, &pageId) < 0)
        return pageCode;
    PAPERLIST pages{};
    PAPERLIST sheets{};
    pages.wSelector = kBookletPageList;
    sheets.wSelector = kBookletSheetList;
    if (capabilities.GetPaperList(&pages) < 0 || capabilities.GetPaperList(&sheets) < 0 || sheets.wCount == 0)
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
    if (capabilities.ConvertPaperSizes(kIdToDevmode, static_cast<WORD>(sheets.dwPaperIds[index]), &sheet) < 0)
        return pageCode;
    return sheet;
}
