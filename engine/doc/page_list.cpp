/*
 * Frees the pages a list owns and looks them up by number. Both loops fetch the head anew each
 * time and end only because deleting a page takes it off the list.
 */
#include "engine/doc/document.h"

PageList::~PageList()
{
    while (Page* page = static_cast<Page*>(GetHead()))
        delete page;
}

int32_t PageList::DestroyPageList(DeviceContext* dc)
{
    while (Page* page = static_cast<Page*>(GetHead())) {
        if (dc != nullptr)
            dc->pCurrentPage = page;
        // The page is closed before its delete, while the context still names it as current.
        page->ClosePage(dc, 1);
        delete page;
    }
    if (dc != nullptr) {
        dc->pCurrentPage = nullptr;
        dc->pPageData = nullptr;
    }
    return 0;
}

void* PageList::Peek(WORD index, BOOL, BOOL)
{
    const WORD count = Count();
    if (count == 0)
        return nullptr;
    const WORD clamped = index == 0 ? 1 : index > count ? count : index;
    // The list's own cursor makes neighbouring look-ups a step or two.
    return List::Peek(static_cast<WORD>(clamped - 1));
}
