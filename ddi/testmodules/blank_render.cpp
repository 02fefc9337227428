// A QELTADDI for end-to-end tests whose render planes record nothing and play every band
// blank: the job flow from the first packet to the printer's last byte, without the render
// buffer's own recording and playback.
#include "ddi/render_link.h"

namespace {

constexpr int32_t kDeviceSize = 12;
constexpr int32_t kListSize = 86;

class BlankPlanes final : public ddi::RenderLink {
public:
    int32_t RBOpenPage(void* device, PAGESTUFFtag*, uintptr_t, void*, DeviceContext*) override
    {
        return device == nullptr ? kDeviceSize : 0;
    }
    int32_t RBClosePage(void*, DeviceContext*) override { return 0; }
    int32_t RLOpenPage(RenderPrimitiveList* list, PAGESTUFFtag*, uintptr_t, void*, DeviceContext*) override
    {
        return list == nullptr ? kListSize : 0;
    }
    int32_t RLSpoolBlock(RenderPrimitiveList*, const BYTE*, WORD) override { return 0; }
    int32_t RLRenderRPL(RenderPrimitiveList*, WORD, BITMAP_DESC*, WORD, WORD) override { return 1; }
    int32_t RLFreeRPL(RenderPrimitiveList*, WORD) override { return 0; }
    int32_t RLClosePage(RenderPrimitiveList*, DeviceContext*) override { return 0; }
    int32_t REOpenPage(RenderPrimitiveList*, uintptr_t, const void*, DeviceContext*, const PAGESTUFFtag*,
                       BYTE) override
    {
        return 0;
    }
    int32_t REClosePage(RenderPrimitiveList*) override { return 0; }
};

BlankPlanes blankPlanes;

struct InstallBlankPlanes {
    InstallBlankPlanes() { ddi::SetRenderLink(&blankPlanes); }
} installBlankPlanes;

} // namespace
