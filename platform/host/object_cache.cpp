// Realizing brushes and fonts for a device.
#include "platform/host/object_cache.h"

#include "platform/host/host_error.h"

namespace qx::host {
namespace {

// 8 x 8 hatches, top row first: 0 bits are the hatch lines (colour index 0).
constexpr BYTE kHatchRows[HS_DDI_MAX][8] = {
    {0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF},
    {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE},
    {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F},
    {0xEF, 0xEF, 0xEF, 0x00, 0xEF, 0xEF, 0xEF, 0xEF},
    {0x7E, 0xBD, 0xDB, 0xE7, 0xE7, 0xDB, 0xBD, 0x7E},
};

// COLORREF has red in its lowest byte, while the palettes here want it above green and blue:
// 0x0000FF becomes 0xFF0000. The mask drops the flag byte first.
constexpr ULONG ToRgb(COLORREF colour)
{
    return gdi::SwapRedBlue(colour & 0xFFFFFF);
}

Image HatchImage(const BrushSpec& desc)
{
    Image image = Image::Blank(8, 8, BMF_1BPP);
    for (LONG row = 0; row < 8; ++row)
        image.bits[static_cast<size_t>(row * image.stride)] = kHatchRows[desc.hatch][row];
    // Order matters: bit 0 selects the first entry, so hatch lines take the brush colour and the 1
    // bits the background.
    image.palette = {ToRgb(desc.colour), ToRgb(desc.background)};
    return image;
}

} // namespace

ULONG ObjectCache::DeviceColour(COLORREF colour) const
{
    return gdi::PackColour(device_, ToRgb(colour));
}

std::unique_ptr<gdi::Brush> ObjectCache::SolidBrush(COLORREF colour) const
{
    return gdi::Brush::Solid(DeviceColour(colour), colour & 0xFFFFFF);
}

// The realizable brush keeps raw pointers to the pattern's surface and translation and to target_.
// The pattern is therefore stored beside it, and SetTarget must have been called before a pattern
// or hatch brush is made.
ObjectCache::CachedBrush ObjectCache::MakeBrush(const std::shared_ptr<const BrushSpec>& desc) const
{
    CachedBrush cached{desc, nullptr, nullptr};
    if (desc->kind == BrushSpec::Kind::Solid) {
        cached.brush = SolidBrush(desc->colour);
        return cached;
    }
    // Checked before HatchImage uses the value as a row index into kHatchRows.
    if (desc->kind == BrushSpec::Kind::Hatch && desc->hatch >= HS_DDI_MAX)
        throw HostError("unknown hatch style");
    const bool hatch = desc->kind == BrushSpec::Kind::Hatch;
    cached.pattern = MakeSourceSurface(hatch ? HatchImage(*desc) : desc->pattern, device_);
    // HS_DDI_MAX as the last value tells the driver that the pattern is not one of the standard
    // hatches.
    cached.brush = gdi::Brush::Realizable({realize_, target_, cached.pattern->surface.get(), nullptr,
                                           cached.pattern->xlate.get(), hatch ? desc->hatch : HS_DDI_MAX});
    return cached;
}

// The key is the description's address. The entry holds a shared reference to that description, so
// the address cannot be reused by another one while it is in the map. Two equal descriptions at
// different addresses get separate brushes.
BRUSHOBJ* ObjectCache::BrushFor(const Brush& brush)
{
    const auto& desc = brush.Description();
    auto found = brushes_.find(desc.get());
    if (found == brushes_.end())
        found = brushes_.emplace(desc.get(), MakeBrush(desc)).first;
    return found->second.brush.get();
}

gdi::Font* ObjectCache::FontFor(const FontSpec& desc)
{
    auto found = fonts_.find(desc);
    if (found != fonts_.end())
        return found->second.get();
    gdi::FontRequest request{desc.family, desc.emHeight,  desc.bold,       desc.italic,
                             desc.underline, desc.strikeOut, desc.escapement, resolution_};
    auto font = gdi::Font::Create(request);
    gdi::Font* made = font.get();
    // A failure is not cached: the caller gets null, and the next request for the same description
    // tries again.
    if (font)
        fonts_.emplace(desc, std::move(font));
    return made;
}

} // namespace qx::host
