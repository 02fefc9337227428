// Where record bytes go: the front-end spool file in spool mode, else the page's render
// list that the record's selector names.
#include "inc/rb_page_services.h"
#include "inc/spool_file.h"
#include "inc/vp_registry.h"
#include "render/list/rpl_store.h"
#include "render/memory/rb_services.h"
#include "render/rb_status.h"

namespace qx::render {

// Spool mode is decided first and leaves the selector unused. The return value differs by mode: a
// byte count from the spool file, but the list store's status otherwise, where *position is not
// written.
int32_t RBWriteData(BYTE selector, DeviceContext* dc, const void* data, WORD length, DWORD* position)
{
    if (dc == nullptr)
        return kRBFault;
    if (dc->dwSpoolMode != 0) {
        // Without a spool file the record is dropped with 0 and no error, and *position keeps its
        // old value.
        if (dc->pSpoolFile == nullptr)
            return 0;
        const int32_t written = SFWriteData(dc, dc->pSpoolFile, length, data, position);
        // A negative result is always a failure. A short count becomes one only while the context
        // holds no negative error; with an earlier error pending, the short count is returned as
        // it is.
        if (written < 0 || (written != length && dc->lLastError >= 0)) {
            RBSetError(dc, kRBWriteFailed);
            return kRBWriteFailed;
        }
        if (RBPageServices* page = RBPageOf(dc); page != nullptr)
            page->AddSpooledBytes(length);
        return written;
    }
    RBPageServices* page = RBPageOf(dc);
    RenderPrimitiveList* list = page != nullptr && (selector == 1 || selector == 2) ? page->RenderList(selector) : nullptr;
    if (list == nullptr) {
        RBSetError(dc, kRBBadSelector);
        return kRBBadSelector;
    }
    // The free byte count is taken afresh for each record, since earlier records and swapping
    // change it.
    return RLWriteBlock(list, static_cast<const BYTE*>(data), length, RBRecordMemoryFree(dc));
}

WORD RBGetImageSize(DeviceContext* dc, const void* image)
{
    RBPageServices* page = RBPageOf(dc);
    DWORD size = 0;
    if (page == nullptr || page->ImageCodecSize(dc, image, &size) < 0) {
        RBSetError(dc, kRBFault);
        return 0;
    }
    return static_cast<WORD>(size);
}

// A null context counts as not cancelled.
int32_t RBPollCancel(DeviceContext* dc)
{
    return dc != nullptr ? JvxCheckCancel(dc, 0, nullptr) : 0;
}

} // namespace qx::render
