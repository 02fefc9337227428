#pragma once
// What an application draws with: clip regions, brushes, line styles, paths, images and
// fonts, in page coordinates (device pixels of the whole page).
#include "inc/huge_pages.h"
#include "platform/gdi/winddi.h"

#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace qx::host {

// COLORREF: red in the low byte.
constexpr COLORREF Rgb(BYTE red, BYTE green, BYTE blue)
{
    return red | (static_cast<COLORREF>(green) << 8) | (static_cast<COLORREF>(blue) << 16);
}

// Foreground and background ROP2 both copy the pen.
inline constexpr MIX kCopyMix = R2_COPYPEN | (R2_COPYPEN << 8);
// Copy the pen, leave the background: transparent text.
inline constexpr MIX kTransparentMix = R2_COPYPEN | (R2_NOP << 8);

// Where drawing may land. None still keeps it within the band; Rect and Region are
// translated and cut to each band, and a Region left with one rectangle is a Rect.
struct ClipSpec {
    enum class Kind { None, Rect, Region };
    Kind kind = Kind::None;
    std::vector<RECTL> rects;

    static ClipSpec Rect(const RECTL& rect) { return {Kind::Rect, {rect}}; }
    // Non-overlapping rectangles.
    static ClipSpec Region(std::vector<RECTL> rects) { return {Kind::Region, std::move(rects)}; }
};

// Page-sized pixel buffers about to be written whole: not cleared first, backed by huge pages.
using PixelBytes = std::vector<BYTE, qx::ForOverwriteAllocator<BYTE>>;

// A source bitmap: 1, 4, 8, 16, 24 or 32 bits per pixel (BMF_*). Indexed formats carry
// their colours as 0x00RRGGBB; 16-bit pixels are split by the three masks.
struct Image {
    LONG width = 0;
    LONG height = 0;
    ULONG format = BMF_24BPP;
    LONG stride = 0;
    bool topDown = true;
    PixelBytes bits;
    std::vector<ULONG> palette;
    ULONG redMask = 0x7C00;
    ULONG greenMask = 0x03E0;
    ULONG blueMask = 0x001F;

    // Zeroed rows padded to 4 bytes; a grey ramp palette for the indexed formats.
    static Image Blank(LONG width, LONG height, ULONG format);
    // The same with the rows left uninitialised, for a caller that writes every byte.
    static Image ForOverwrite(LONG width, LONG height, ULONG format);
};

struct BrushSpec {
    enum class Kind { Solid, Hatch, Pattern };
    Kind kind = Kind::Solid;
    COLORREF colour = 0;
    COLORREF background = 0xFFFFFF;
    ULONG hatch = HS_HORIZONTAL;
    Image pattern;
};

// A brush keeps its identity: the engine realizes it once per device, like an
// application's brush handle.
class Brush {
public:
    static Brush Solid(COLORREF colour);
    static Brush Hatch(ULONG style, COLORREF colour, COLORREF background);
    static Brush Pattern(Image pattern);
    const std::shared_ptr<const BrushSpec>& Description() const { return description_; }

private:
    explicit Brush(BrushSpec desc) : description_(std::make_shared<const BrushSpec>(std::move(desc))) {}
    std::shared_ptr<const BrushSpec> description_;
};

// A cosmetic line, solid or styled by dash and gap lengths.
struct LineStyle {
    std::vector<LONG> dashes;
    bool startWithGap = false;
};

// Figures of lines and cubic Bézier curves, in 28.4 page coordinates.
class PathSpec {
public:
    struct Command {
        enum class Op { Move, Line, Bezier, Close };
        Op op;
        POINTFIX points[3];
    };

    PathSpec& MoveTo(POINTFIX point);
    PathSpec& LineTo(POINTFIX point);
    PathSpec& BezierTo(POINTFIX control1, POINTFIX control2, POINTFIX end);
    PathSpec& Close();
    const std::vector<Command>& Commands() const { return commands_; }

private:
    std::vector<Command> commands_;
};

// A point in whole pixels as 28.4.
constexpr POINTFIX Fix(LONG x, LONG y)
{
    return {LTOFX(x), LTOFX(y)};
}

struct FontSpec {
    std::u16string family = u"Arial";
    // The em height in device pixels.
    LONG emHeight = 50;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // The baseline's angle in tenths of a degree, counterclockwise.
    LONG escapement = 0;

    auto operator<=>(const FontSpec&) const = default;
};

} // namespace qx::host
