#pragma once
// The engine's brush: a solid colour, or a hatch or pattern whose realization the
// driver makes on demand through its DrvRealizeBrush.
#include "platform/gdi/brush_obj.h"
#include "platform/gdi/object_registry.h"
#include "platform/gdi/surface_obj.h"
#include "platform/gdi/xlate_obj.h"

#include <memory>
#include <vector>

namespace qx::gdi {

using RealizeBrushHook = BOOL (*)(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                                  XLATEOBJ* pxlo, ULONG iHatch);

// What the driver is given to realize a brush that is not solid.
struct RealizeRequest {
    RealizeBrushHook hook = nullptr;
    SURFOBJ* target = nullptr;
    SURFOBJ* pattern = nullptr;
    SURFOBJ* mask = nullptr;
    XLATEOBJ* xlate = nullptr;
    ULONG hatch = 0;
};

class Brush : public BRUSHOBJ {
public:
    // deviceColour in the device palette's packing; rgb as red in the low byte.
    static std::unique_ptr<Brush> Solid(ULONG deviceColour, ULONG rgb);
    static std::unique_ptr<Brush> Realizable(const RealizeRequest& request);
    static Brush* Find(BRUSHOBJ* object) { return ObjectRegistry<Brush>::Find(object); }

    void* Allocate(ULONG size);
    void* Realization();
    ULONG Rgb() const { return rgb_; }

    Brush();

private:
    ULONG rgb_ = kNotSolidColor;
    RealizeRequest request_;
    std::vector<uint64_t> realization_;
    std::vector<uint64_t> pending_;
    bool realizing_ = false;
    RegistryEntry<Brush> entry_;
};

} // namespace qx::gdi
