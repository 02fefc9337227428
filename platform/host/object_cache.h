#pragma once
// The brushes and fonts realized for one device: a brush is realized by the driver once
// per device, and a font object keeps what the driver stored in it.
#include "platform/gdi/brush.h"
#include "platform/gdi/font.h"
#include "platform/gdi/palette.h"
#include "platform/host/drawing.h"
#include "platform/host/source_surface.h"

#include <map>
#include <memory>

namespace qx::host {

class ObjectCache {
public:
    ObjectCache(gdi::PaletteSpec device, SIZE resolution) : device_(std::move(device)), resolution_(resolution) {}

    void SetTarget(SURFOBJ* target, gdi::RealizeBrushHook realize)
    {
        target_ = target;
        realize_ = realize;
    }
    const gdi::PaletteSpec& DevicePalette() const { return device_; }

    // The device colour of an application colour.
    ULONG DeviceColour(COLORREF colour) const;
    std::unique_ptr<gdi::Brush> SolidBrush(COLORREF colour) const;
    BRUSHOBJ* BrushFor(const Brush& brush);
    // Null when no font can be made for the description.
    gdi::Font* FontFor(const FontSpec& desc);

private:
    struct CachedBrush {
        std::shared_ptr<const BrushSpec> desc;
        std::shared_ptr<SourceSurface> pattern;
        std::unique_ptr<gdi::Brush> brush;
    };
    CachedBrush MakeBrush(const std::shared_ptr<const BrushSpec>& desc) const;

    gdi::PaletteSpec device_;
    SIZE resolution_;
    SURFOBJ* target_ = nullptr;
    gdi::RealizeBrushHook realize_ = nullptr;
    std::map<const BrushSpec*, CachedBrush> brushes_;
    std::map<FontSpec, std::unique_ptr<gdi::Font>> fonts_;
};

} // namespace qx::host
