// The page API of the render buffer: opening and closing a page plane, and choosing the
// buffer a drawing call records into (the page, or a memory bitmap drawn into at once).
#include <cstring>

#include "render/band/engine_band.h"
#include "render/buffer/render_buffer.h"
#include "render/rb_exports.h"
#include "render/rb_status.h"

namespace qx::render {
namespace {

// Buffer modes for the two bitmap formats that can be drawn into; RBSelectTarget compares them
// with Mode() to decide whether a target buffer can be reused.
constexpr uintptr_t kModeMono = 0;
constexpr uintptr_t kModeRgb24 = 15;

void CloseTarget(RBDEVICE* handle)
{
    delete handle->target;
    handle->target = nullptr;
}

// Points an existing target buffer at another bitmap of the same format. The page size, its single
// band and the band's bitmap must all change together, or drawing would use the previous bitmap's
// bounds or pixels.
void Retarget(RenderBuffer& buffer, BITMAP_DESC* bitmap)
{
    buffer.target = bitmap;
    PAGESTUFFtag& page = buffer.Page();
    page.sWidth = static_cast<SHORT>(bitmap->bmWidth);
    page.wRows = page.wBandHeight = page.wLastBandHeight = bitmap->bmHeight;
    // The cast holds because a target buffer draws through engine bands. The band may not exist
    // yet.
    if (auto* band = static_cast<RBEngineBand*>(buffer.PeekBand(0)); band != nullptr)
        band->Retarget(bitmap, static_cast<SHORT>(bitmap->bmWidth), static_cast<SHORT>(bitmap->bmHeight));
}

} // namespace

// Returns 0 for the page, 1 for a memory bitmap and a negative code on failure, in which case dc
// and buffer are left unset.
int32_t RBSelectTarget(RBDEVICE* handle, void* target, DeviceContext** dc, RenderBuffer** buffer)
{
    if (handle == nullptr || handle->page == nullptr || target == nullptr)
        return kRBBadPage;
    WORD first = 0;
    // The first word tells the two kinds of target apart: zero begins a bitmap description,
    // anything else a device context.
    std::memcpy(&first, target, sizeof first);
    if (first != 0) {
        *dc = static_cast<DeviceContext*>(target);
        handle->page->SetDc(*dc);
        *buffer = handle->page;
        return 0;
    }
    auto* bitmap = static_cast<BITMAP_DESC*>(target);
    uintptr_t mode = 0;
    if (bitmap->bmPlanes == 1 && bitmap->bmBitsPixel == 1)
        mode = kModeMono;
    else if (bitmap->bmPlanes == 3 && bitmap->bmBitsPixel == 8)
        mode = kModeRgb24;
    else
        return kRBBadTarget;
    if (handle->target != nullptr && handle->target->Mode() == mode) {
        Retarget(*handle->target, bitmap);
    } else {
        CloseTarget(handle);
        // Starts from the page's description and reduces it to a single unrotated band as high as
        // the bitmap, with its origin at 0.
        PAGESTUFFtag page = handle->page->Page();
        page.xOrg = page.yOrg = 0;
        page.sWidth = static_cast<SHORT>(bitmap->bmWidth);
        page.wRows = page.wBandHeight = page.wLastBandHeight = bitmap->bmHeight;
        page.wBands = 1;
        page.bRotated = 0;
        page.bListFlags = 0;
        auto created = RenderBuffer::Create(&page, mode, bitmap->pDeviceContext, handle, true);
        if (created == nullptr || !created->Usable())
            return kRBBadTarget;
        created->target = bitmap;
        // The handle owns the buffer from here until the format changes or the page closes.
        handle->target = created.release();
    }
    *dc = bitmap->pDeviceContext;
    *buffer = handle->target;
    return 1;
}

} // namespace qx::render

using namespace qx::render;

extern "C" LONG RBOpenPage(RBDEVICE* handle, PAGESTUFFtag* page, DWORD mode, void* data, DeviceContext* dc)
{
    // A null handle asks for the size of the memory the caller must provide.
    if (handle == nullptr)
        return sizeof(RBDEVICE);
    if (dc == nullptr || page == nullptr)
        return kRBBadPage;
    try {
        // Assigned without being read, as the handle's memory may hold anything before the first
        // open.
        handle->target = nullptr;
        handle->data = data;
        handle->page = RenderBuffer::Create(page, mode, dc, handle, false).release();
        if (handle->page == nullptr)
            RBSetError(dc, kRBNoMemory);
        return dc->lLastError;
    } catch (...) {
        RBSetError(dc, kRBFault);
        return kRBFault;
    }
}

extern "C" LONG RBClosePage(RBDEVICE* handle, DeviceContext* dc)
{
    if (dc == nullptr || handle == nullptr || handle->page == nullptr)
        return kRBBadPage;
    try {
        // Runs while the handle still has its page and target, which are deleted next.
        RBNTTextClosePage(handle, dc);
        CloseTarget(handle);
        delete handle->page;
        handle->page = nullptr;
        return dc->lLastError;
    } catch (...) {
        RBSetError(dc, kRBFault);
        return kRBFault;
    }
}
