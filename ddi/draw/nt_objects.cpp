/*
 * Turns the graphics engine's brushes into pens and brushes of the 16-bit interface and gives them
 * back when the wrapper goes out of scope. The constructors build a logical object, realize it
 * through RealizeObject and keep the result only on success, so get() returns null after a failure
 * or for a null brush. Pattern brushes first pass through DDIBuildPatternBitmap, which tiles any
 * source size to 8 × 8.
 */
#include "ddi/draw/nt_objects.h"

#include "ddi/draw/surfaces.h"

namespace ddi::draw {
namespace {

constexpr int kPatternSide = 8;

// Reads one pixel as a colour with red in the low byte. Format 2 packs two pixels per byte, the
// even one in the high four bits; format 5 stores blue first. A palette index past the end, or a
// format not listed, gives 0.
DWORD PixelColour(const KMSurface& s, const BYTE* row, int x)
{
    auto entry = [&s](DWORD index) { return index < s.paletteCount ? s.palette[index] : 0u; };
    switch (s.format) {
    case 2: return entry((row[x / 2] >> ((x & 1) != 0 ? 0 : 4)) & 0xF);
    case 3: return entry(row[x]);
    case 5: return (DWORD{row[3 * x]} << 16) | (DWORD{row[3 * x + 1]} << 8) | row[3 * x + 2];
    default: return 0;
    }
}

} // namespace

std::unique_ptr<PatternCopy> DDIBuildPatternBitmap(const KMBrush& brush)
{
    if (brush.kind != kKMBrushPattern || brush.pattern == nullptr || brush.pattern->bits == nullptr)
        return nullptr;
    std::unique_ptr<ConvertedSurface> converted;
    // The result may live in converted, which therefore has to stay in scope as long as s is used.
    const KMSurface* s = DDINormalizeSurface(brush.pattern, converted, nullptr);
    if (s == nullptr || s->width <= 0 || s->height <= 0)
        return nullptr;
    auto pattern = std::make_unique<PatternCopy>();
    BITMAP_DESC& d = pattern->desc;
    d.bmWidth = kPatternSide;
    d.bmHeight = kPatternSide;
    // Rows of a pattern smaller than 8 × 8 repeat.
    auto row = [s](int r) { return s->bits + size_t{static_cast<DWORD>(s->stride)} * ((kPatternSide - 1 - r) % s->height); };
    if (s->format == 1) {
        d.bmPlanes = 1;
        d.bmBitsPixel = 1;
        // Rows are padded to two bytes; only the first carries pattern bits and the second stays
        // 0.
        d.bmWidthBytes = 2;
        pattern->bits.assign(2 * kPatternSide, 0);
        for (int r = 0; r < kPatternSide; ++r)
            pattern->bits[2 * r] = row(r)[0];
    } else {
        d.bmPlanes = 3;
        d.bmBitsPixel = 8;
        d.bmWidthBytes = kPatternSide;
        pattern->bits.assign(3 * kPatternSide * kPatternSide, 0);
        for (int r = 0; r < kPatternSide; ++r)
            for (int x = 0; x < kPatternSide; ++x) {
                const DWORD c = PixelColour(*s, row(r), x % s->width);
                BYTE* at = pattern->bits.data() + size_t{3} * r * kPatternSide + x;
                at[0] = static_cast<BYTE>(c >> 16);
                at[kPatternSide] = static_cast<BYTE>(c >> 8);
                at[2 * kPatternSide] = static_cast<BYTE>(c);
            }
    }
    d.bmBits = pattern->bits.data();
    d.dwPlaneSize = DWORD{d.bmWidthBytes} * d.bmHeight;
    return pattern;
}

RealizedPen::RealizedPen(DeviceContext* context, const KMBrush* brush) : dc(context)
{
    if (brush == nullptr)
        return;
    const LogPen logical{kPenSolid, 0, 0, brush->colour};
    auto realized = std::make_unique<DDIPen>();
    // The call without a target only asks for the size; 0 means there is no draw job to realize
    // for.
    const DWORD size = RealizeObject(dc, kObjectPen, &logical, nullptr);
    if (size == 0 || size == kRealizeFailed || RealizeObject(dc, kObjectPen, &logical, realized.get()) == 0)
        return;
    pen = std::move(realized);
}

RealizedPen::~RealizedPen()
{
    if (pen != nullptr)
        RealizeObject(dc, kDeletePen, pen.get(), nullptr);
}

RealizedBrush::RealizedBrush(DeviceContext* context, const KMBrush* km) : dc(context)
{
    if (km == nullptr)
        return;
    LogBrush logical{kBrushSolidStyle, km->colour, 0, 0, nullptr};
    std::unique_ptr<PatternCopy> pattern;
    if (km->kind == kKMBrushPattern) {
        pattern = DDIBuildPatternBitmap(*km);
        // If no bitmap could be built the pattern is null, RealizeBrush refuses it, and brush
        // stays null. Otherwise the bitmap is needed only until RealizeObject returns, since the
        // brush makes its own copy.
        logical = {kBrushPatternStyle, 0, 0, 0, pattern != nullptr ? &pattern->desc : nullptr};
    } else if (km->kind == kKMBrushHatched) {
        logical = {kBrushHatchedStyle, km->foreground, static_cast<WORD>(km->hatch), km->background, nullptr};
    }
    auto realized = std::make_unique<DDIBrush>();
    if (RealizeObject(dc, kObjectBrush, &logical, realized.get()) == 0)
        return;
    brush = std::move(realized);
}

RealizedBrush::~RealizedBrush()
{
    if (brush != nullptr)
        RealizeObject(dc, kDeleteBrush, brush.get(), nullptr);
}

} // namespace ddi::draw
