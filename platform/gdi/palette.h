#pragma once
// Palettes and the colour translation from a source palette to a device palette.
#include "platform/gdi/object_registry.h"
#include "platform/gdi/xlate_obj.h"

#include <memory>
#include <vector>

namespace qx::gdi {

// Colours of indexed palettes are kept as 0x00RRGGBB (blue in the low byte).
struct PaletteSpec {
    ULONG mode = PAL_BGR;
    std::vector<ULONG> colours;
    ULONG redMask = 0;
    ULONG greenMask = 0;
    ULONG blueMask = 0;
};

class Palette {
public:
    explicit Palette(PaletteSpec desc) : desc(std::move(desc)), entry_(this, this) {}
    static Palette* Find(HPALETTE handle) { return ObjectRegistry<Palette>::Find(handle); }
    HPALETTE Handle() { return reinterpret_cast<HPALETTE>(this); }

    const PaletteSpec desc;

private:
    RegistryEntry<Palette> entry_;
};

// 0x00RRGGBB to 0x00BBGGRR and back.
constexpr ULONG SwapRedBlue(ULONG colour)
{
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// A device colour for the three 8-bit channels, in the palette's packing.
ULONG PackColour(const PaletteSpec& palette, ULONG rgb);

class Xlate : public XLATEOBJ {
public:
    Xlate(const PaletteSpec& source, const PaletteSpec& destination);
    static Xlate* Find(XLATEOBJ* object) { return ObjectRegistry<Xlate>::Find(object); }

    ULONG Translate(ULONG colour) const;
    const PaletteSpec& Source() const { return source_; }
    const PaletteSpec& Destination() const { return destination_; }

private:
    // 0x00RRGGBB of a source colour.
    ULONG SourceRgb(ULONG colour) const;

    PaletteSpec source_;
    PaletteSpec destination_;
    std::vector<ULONG> table_;
    RegistryEntry<Xlate> entry_;
};

} // namespace qx::gdi
