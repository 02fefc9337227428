#pragma once
// The drawing calls of a page as the engine issues them on one band, with the retries
// and fallbacks the engine makes when the driver turns a call down. Each returns false
// when the call failed on this band.
#include "platform/gdi/path.h"
#include "platform/host/band.h"
#include "platform/host/source_surface.h"

#include <optional>

namespace qx::host::draw {

struct TextRequest {
    FontSpec font;
    std::u16string text;
    POINTL origin;
    COLORREF colour;
    ClipSpec clip;
    std::optional<COLORREF> background;
};

bool LineTo(const Band& band, POINTL from, POINTL to, const Brush& brush, const ClipSpec& clip, MIX mix);
bool StrokePath(const Band& band, const PathSpec& path, const Brush& brush, const LineStyle& style,
                const ClipSpec& clip, MIX mix);
bool FillPath(const Band& band, const PathSpec& path, const Brush& brush, const ClipSpec& clip, FLONG options,
              MIX mix);
bool StrokeAndFillPath(const Band& band, const PathSpec& path, const Brush& stroke, const LineStyle& style,
                       const Brush& fill, const ClipSpec& clip, FLONG options, MIX mix);
bool Paint(const Band& band, const ClipSpec& region, const Brush& brush, MIX mix);
bool FillRect(const Band& band, const RECTL& rect, const Brush& brush, const ClipSpec& clip);
bool BitBlt(const Band& band, const SourceSurface& source, POINTL dest, const ClipSpec& clip, ROP4 rop4);
bool CopyBits(const Band& band, const SourceSurface& source, POINTL dest, const ClipSpec& clip);
bool StretchBlt(const Band& band, const SourceSurface& source, const RECTL& dest, const ClipSpec& clip,
                ULONG mode);
bool TextOut(const Band& band, const TextRequest& request);

// The application's path on the band.
std::unique_ptr<gdi::Path> BandPath(const Band& band, const PathSpec& path);
// The pixels a path may touch, one pixel wider all round.
RECTL PixelBounds(const gdi::Path& path);

} // namespace qx::host::draw
