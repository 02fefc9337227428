// Source bitmaps for blits and pattern brushes.
#include "platform/host/source_surface.h"

#include "platform/host/host_error.h"

namespace qx::host {
namespace {

// The checks run in this order because each one relies on the one before: the row width needs a
// known depth and a positive width, and the byte count needs a positive stride and height.
void CheckImage(const Image& image)
{
    const ULONG depth = gdi::BitsPerPixel(image.format);
    if (depth == 0 || image.width <= 0 || image.height <= 0)
        throw HostError("image has no size or an unknown format");
    if (image.stride <= 0 || static_cast<size_t>(image.stride) < gdi::RowBytes(image.format, image.width))
        throw HostError("image stride is too narrow");
    if (image.bits.size() < static_cast<size_t>(image.stride) * static_cast<size_t>(image.height))
        throw HostError("image has fewer bytes than its rows");
    // A format of up to 8 bits needs 1 to 2^depth colours, so a 1-bit image may carry two and an
    // 8-bit one 256. Deeper formats are not checked for colours.
    if (depth <= 8 && (image.palette.empty() || image.palette.size() > (size_t{1} << depth)))
        throw HostError("image palette does not fit its format");
}

} // namespace

gdi::PaletteSpec ImagePalette(const Image& image)
{
    // Above 16 bits per pixel the palette keeps its default mode, with no colours or masks set.
    gdi::PaletteSpec palette;
    const ULONG depth = gdi::BitsPerPixel(image.format);
    if (depth <= 8) {
        palette.mode = PAL_INDEXED;
        palette.colours = image.palette;
    } else if (depth == 16) {
        palette.mode = PAL_BITFIELDS;
        palette.redMask = image.redMask;
        palette.greenMask = image.greenMask;
        palette.blueMask = image.blueMask;
    }
    return palette;
}

std::shared_ptr<SourceSurface> MakeSourceSurface(std::shared_ptr<const Image> image, const gdi::PaletteSpec& device)
{
    if (!image)
        throw HostError("no image");
    CheckImage(*image);
    auto source = std::make_shared<SourceSurface>();
    // The image is moved into the result before its bits are used, so the surface's pixel pointer
    // stays valid as long as the result holds it.
    source->image = std::move(image);
    const Image& pixels = *source->image;
    const gdi::SurfaceShape shape{{pixels.width, pixels.height}, pixels.stride, pixels.format, pixels.topDown};
    // A source surface is only ever read.
    source->surface = gdi::Surface::Create(shape, const_cast<BYTE*>(pixels.bits.data()));
    if (!source->surface)
        throw HostError("image cannot be made a surface");
    source->xlate = std::make_unique<gdi::Xlate>(ImagePalette(pixels), device);
    return source;
}

std::shared_ptr<SourceSurface> MakeSourceSurface(const Image& image, const gdi::PaletteSpec& device)
{
    // Checking first rejects a bad image before its pixels are copied.
    CheckImage(image);
    return MakeSourceSurface(std::make_shared<const Image>(image), device);
}

} // namespace qx::host
