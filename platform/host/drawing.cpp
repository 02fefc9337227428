// The application-side drawing values.
#include "platform/host/drawing.h"

#include "platform/gdi/surface.h"

#include <algorithm>

namespace qx::host {

// Builds the values a page is drawn with: images, brushes and paths. Blank allocates through
// ForOverwrite and then clears the rows. The brush factories fill a BrushSpec and hand it to the
// private constructor, which freezes it behind a shared pointer to const. PathSpec records
// commands in call order and returns itself, so calls can be chained.
Image Image::Blank(LONG width, LONG height, ULONG format)
{
    Image image = ForOverwrite(width, height, format);
    std::fill(image.bits.begin(), image.bits.end(), BYTE{0});
    return image;
}

Image Image::ForOverwrite(LONG width, LONG height, ULONG format)
{
    Image image;
    image.width = width;
    image.height = height;
    image.format = format;
    // Adding 3 and clearing the low two bits rounds up to a multiple of 4: 15 bytes become 16, and
    // 16 stay 16.
    image.stride = static_cast<LONG>((gdi::RowBytes(format, width) + 3) & ~size_t{3});
    image.bits.resize(static_cast<size_t>(image.stride) * static_cast<size_t>(height));
    const ULONG depth = gdi::BitsPerPixel(format);
    if (depth >= 1 && depth <= 8) {
        const ULONG count = 1u << depth;
        for (ULONG i = 0; i < count; ++i) {
            // Dividing by count - 1 makes the last entry white. At 4 bits, index 1 gives 255 / 15
            // = 17, or 0x111111.
            const ULONG level = i * 255 / (count - 1);
            image.palette.push_back((level << 16) | (level << 8) | level);
        }
    }
    return image;
}

Brush Brush::Solid(COLORREF colour)
{
    BrushSpec desc;
    desc.colour = colour;
    return Brush(std::move(desc));
}

Brush Brush::Hatch(ULONG style, COLORREF colour, COLORREF background)
{
    BrushSpec desc;
    desc.kind = BrushSpec::Kind::Hatch;
    desc.colour = colour;
    desc.background = background;
    desc.hatch = style;
    return Brush(std::move(desc));
}

Brush Brush::Pattern(Image pattern)
{
    BrushSpec desc;
    desc.kind = BrushSpec::Kind::Pattern;
    desc.pattern = std::move(pattern);
    return Brush(std::move(desc));
}

PathSpec& PathSpec::MoveTo(POINTFIX point)
{
    commands_.push_back({Command::Op::Move, {point, {}, {}}});
    return *this;
}

PathSpec& PathSpec::LineTo(POINTFIX point)
{
    commands_.push_back({Command::Op::Line, {point, {}, {}}});
    return *this;
}

PathSpec& PathSpec::BezierTo(POINTFIX control1, POINTFIX control2, POINTFIX end)
{
    commands_.push_back({Command::Op::Bezier, {control1, control2, end}});
    return *this;
}

PathSpec& PathSpec::Close()
{
    commands_.push_back({Command::Op::Close, {}});
    return *this;
}

} // namespace qx::host
