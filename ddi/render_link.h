#pragma once
// The render buffer, list store and render engine of QELTAWPS as the back end drives them:
// one render buffer and one render primitive list per plane of a page, and the engine that
// plays a list back band by band. A test may put a recording stand-in in place.
#include <cstdint>

#include "inc/cpp_bitmap.h"
#include "inc/device_context.h"
#include "render/rpl_format.h"

struct RenderEngine;
struct RenderPrimitiveList;

namespace ddi {

// A render export that QELTAWPS does not have.
inline constexpr int32_t kRenderUnavailable = -16;

class RenderLink {
public:
    virtual ~RenderLink() = default;
    // With a null handle or list, the size the caller must provide.
    virtual int32_t RBOpenPage(void* device, PAGESTUFFtag* page, DWORD mode, void* data, DeviceContext* dc) = 0;
    virtual int32_t RBClosePage(void* device, DeviceContext* dc) = 0;
    virtual int32_t RLOpenPage(RenderPrimitiveList* list, PAGESTUFFtag* page, DWORD mode, void* data,
                               DeviceContext* dc) = 0;
    virtual int32_t RLSpoolBlock(RenderPrimitiveList* list, const BYTE* trailer, WORD size) = 0;
    // 1 when the band holds no primitives.
    virtual int32_t RLRenderRPL(RenderPrimitiveList* list, WORD band, BITMAP_DESC* target, WORD fromRow,
                                WORD toRow) = 0;
    virtual int32_t RLFreeRPL(RenderPrimitiveList* list, WORD band) = 0;
    virtual int32_t RLClosePage(RenderPrimitiveList* list, DeviceContext* dc) = 0;
    virtual int32_t REOpenPage(RenderPrimitiveList* list, uintptr_t mode, const void* palette, DeviceContext* dc,
                               const PAGESTUFFtag* page, BYTE paletteCount) = 0;
    // The list's first field holds its engine.
    virtual int32_t REClosePage(RenderPrimitiveList* list) = 0;
};

// QELTAWPS, or the stand-in a test has put in place.
RenderLink& CurrentRenderLink();
void SetRenderLink(RenderLink* link);

} // namespace ddi
