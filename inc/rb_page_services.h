#pragma once
// What the render buffer needs of the page being recorded: the page's two render primitive
// lists (list mode), its count of spooled bytes (spool mode) and the job's image codec. The
// back end's page implements it beside Page; the render buffer finds it through the device
// context's current page.
#include "platform/win/types.h"

struct DeviceContext;
struct RenderPrimitiveList;

class RBPageServices {
public:
    // selector 1 or 2; null when the page has no such list.
    virtual RenderPrimitiveList* RenderList(BYTE selector) = 0;
    virtual void AddSpooledBytes(DWORD bytes) = 0;
    // Size in bytes of an image of compression code 19: 0 or positive status, negative when
    // the job of `dc` has no codec that can tell.
    virtual int32_t ImageCodecSize(DeviceContext* dc, const void* image, DWORD* size) = 0;

protected:
    ~RBPageServices() = default;
};
