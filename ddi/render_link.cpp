// The production link binds the render buffer's, list store's and render engine's exports by
// name from QELTAWPS, loaded from this module's directory on first use and kept for the
// process. QELTAWPS loads only once its render engine is built in; until then, and for an
// export it lacks, the call fails with -16.
#include "ddi/render_link.h"

#include <atomic>

#include "platform/module/module.h"

namespace ddi {
namespace {

using RBOpenFn = int32_t(void*, PAGESTUFFtag*, DWORD, void*, DeviceContext*);
using RBCloseFn = int32_t(void*, DeviceContext*);
using RLOpenFn = int32_t(RenderPrimitiveList*, PAGESTUFFtag*, DWORD, void*, DeviceContext*);
using RLSpoolFn = int32_t(RenderPrimitiveList*, const BYTE*, WORD, DWORD, DWORD);
using RLRenderFn = int32_t(RenderPrimitiveList*, WORD, BITMAP_DESC*, WORD, WORD);
using RLFreeFn = int32_t(RenderPrimitiveList*, WORD);
using RLCloseFn = int32_t(RenderPrimitiveList*, DeviceContext*);
using REOpenFn = int32_t(RenderPrimitiveList*, RenderEngine**, uintptr_t, const void*, DeviceContext*,
                         const PAGESTUFFtag*, BYTE);
using RECloseFn = int32_t(RenderEngine**);

HMODULE RenderModule()
{
    static const HMODULE module = LoadLibraryW(u"QELTAWPS.DLL");
    return module;
}

template <class Function>
Function* Bind(const char* name)
{
    HMODULE module = RenderModule();
    return module != nullptr ? reinterpret_cast<Function*>(GetProcAddress(module, name)) : nullptr;
}

class Qeltawps final : public RenderLink {
public:
    int32_t RBOpenPage(void* device, PAGESTUFFtag* page, DWORD mode, void* data, DeviceContext* dc) override
    {
        return Call<RBOpenFn>("RBOpenPage", device, page, mode, data, dc);
    }
    int32_t RBClosePage(void* device, DeviceContext* dc) override
    {
        return Call<RBCloseFn>("RBClosePage", device, dc);
    }
    int32_t RLOpenPage(RenderPrimitiveList* list, PAGESTUFFtag* page, DWORD mode, void* data,
                       DeviceContext* dc) override
    {
        return Call<RLOpenFn>("RLOpenPage", list, page, mode, data, dc);
    }
    int32_t RLSpoolBlock(RenderPrimitiveList* list, const BYTE* trailer, WORD size) override
    {
        return Call<RLSpoolFn>("RLSpoolBlock", list, trailer, size, DWORD{0}, DWORD{0});
    }
    int32_t RLRenderRPL(RenderPrimitiveList* list, WORD band, BITMAP_DESC* target, WORD fromRow, WORD toRow) override
    {
        return Call<RLRenderFn>("RLRenderRPL", list, band, target, fromRow, toRow);
    }
    int32_t RLFreeRPL(RenderPrimitiveList* list, WORD band) override
    {
        return Call<RLFreeFn>("RLFreeRPL", list, band);
    }
    int32_t RLClosePage(RenderPrimitiveList* list, DeviceContext* dc) override
    {
        return Call<RLCloseFn>("RLClosePage", list, dc);
    }
    int32_t REOpenPage(RenderPrimitiveList* list, uintptr_t mode, const void* palette, DeviceContext* dc,
                       const PAGESTUFFtag* page, BYTE paletteCount) override
    {
        return Call<REOpenFn>("REOpenPage", list, nullptr, mode, palette, dc, page, paletteCount);
    }
    // The engine is in the list's first field.
    int32_t REClosePage(RenderPrimitiveList* list) override
    {
        return Call<RECloseFn>("REClosePage", reinterpret_cast<RenderEngine**>(list));
    }

private:
    // Each export has a function type of its own, so one cache slot per type.
    template <class Function, class... Args>
    static int32_t Call(const char* name, Args... args)
    {
        static std::atomic<Function*> bound{nullptr};
        Function* function = bound.load();
        if (function == nullptr) {
            function = Bind<Function>(name);
            bound.store(function);
        }
        return function != nullptr ? function(args...) : kRenderUnavailable;
    }
};

Qeltawps qeltawps;
std::atomic<RenderLink*> installedRenderLink{nullptr};

} // namespace

RenderLink& CurrentRenderLink()
{
    RenderLink* link = installedRenderLink.load();
    return link != nullptr ? *link : qeltawps;
}

void SetRenderLink(RenderLink* link)
{
    installedRenderLink.store(link);
}

} // namespace ddi
