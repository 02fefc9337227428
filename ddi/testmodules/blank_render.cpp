// A QELTADDI for end-to-end tests whose render planes record nothing: the job flow from the
// first packet to the printer's last byte, without the render buffer's own recording and
// playback. Each page's first band carries a mark as wide as 8 bytes per page number, so a
// test can tell the pages apart in the printer's bytes; every other band is blank.
#include <algorithm>
#include <cstring>

#include "ddi/ddi_page.h"
#include "ddi/render_link.h"

namespace {

constexpr int32_t kDeviceSize = 12;
constexpr int32_t kListSize = 86;

class BlankPlanes final : public ddi::RenderLink {
public:
    int32_t RBOpenPage(void* device, PAGESTUFFtag*, DWORD, void*, DeviceContext*) override
    {
        return device == nullptr ? kDeviceSize : 0;
    }
    int32_t RBClosePage(void*, DeviceContext*) override { return 0; }
    int32_t RLOpenPage(RenderPrimitiveList* list, PAGESTUFFtag*, DWORD, void*, DeviceContext* dc) override
    {
        if (list == nullptr)
            return kListSize;
        const auto* page = dc != nullptr ? dynamic_cast<const DDIPage*>(dc->pCurrentPage) : nullptr;
        const WORD number = page != nullptr ? page->pageNumber : 0;
        std::memcpy(list, &number, sizeof number);
        return 0;
    }
    int32_t RLSpoolBlock(RenderPrimitiveList*, const BYTE*, WORD) override { return 0; }
    int32_t RLRenderRPL(RenderPrimitiveList* list, WORD band, BITMAP_DESC* target, WORD, WORD) override
    {
        WORD number = 0;
        std::memcpy(&number, list, sizeof number);
        if (band != 1 || number == 0 || target == nullptr || target->bmBits == nullptr)
            return 1;
        std::fill_n(target->bmBits, std::min<size_t>(8u * number, target->bmWidthBytes), BYTE{0});
        return 0;
    }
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
