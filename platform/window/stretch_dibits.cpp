// Drawing device-independent bitmaps straight from the caller's header, colour table and bits.
#include "platform/win/last_error.h"
#include "platform/window/blit.h"
#include "platform/window/dib_pixels.h"

#include <cstdlib>
#include <utility>

namespace qx::window {
namespace {

constexpr int kLargestDibSide = 0x7FFF;

// A target extent from (at, at + extent), the far edge first when the extent is negative.
std::pair<int, int> Span(int at, int extent, bool& mirrored)
{
    // An extent of -2 at 3 covers 1 to 3, mirrored.
    mirrored = extent < 0;
    return mirrored ? std::pair{at + extent, at} : std::pair{at, at + extent};
}

std::optional<DibPixels> OpenDib(const void* bits, const BITMAPINFO& info)
{
    const BITMAPINFOHEADER& header = info.bmiHeader;
    // A negative height is allowed, as it marks a bitmap stored top row first; a negative width
    // means nothing.
    if (header.biWidth <= 0 || header.biHeight == 0)
        return std::nullopt;
    const size_t size = DibPixels::Stride(header) * static_cast<size_t>(std::abs(header.biHeight));
    // A size of 0 counts as not given. One that is given must cover the rows worked out from the
    // header.
    if (header.biSizeImage != 0 && header.biSizeImage < size)
        return std::nullopt;
    return DibPixels::Open(header, info.bmiColors, DibPixels::ColourCount(header), static_cast<const BYTE*>(bits),
                           size, kLargestDibSide);
}

} // namespace
} // namespace qx::window

using namespace qx::window;

extern "C" int StretchDIBits(HDC handle, int x, int y, int width, int height, int sx, int sy, int sw, int sh,
                             const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    Dc* dc = DcOf(handle);
    // A negative target extent mirrors the picture and is accepted; a source extent must be
    // positive.
    if (!dc || !info || usage != DIB_RGB_COLORS || width == 0 || height == 0 || sw <= 0 || sh <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto dib = OpenDib(bits, *info);
    if (!dib) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // For a bottom-up bitmap sy counts from the lower edge, so it is turned into a top row: height
    // 8, sy 1 and sh 3 start at row 4.
    BlitSource source{sx, dib->TopDown() ? sy : dib->Height() - sy - sh, sw, sh};
    // Span also sets the mirror flags in source, so both calls must come before BlitFrom.
    const auto [left, right] = Span(x, width, source.mirrorX);
    const auto [top, bottom] = Span(y, height, source.mirrorY);
    const POINT from = ToDevice(*dc, left, top);
    const POINT to = ToDevice(*dc, right, bottom);
    // The row is found once and its pixels are then read through the inner function, which copies
    // line because that local ends with the outer call. Places outside the bitmap yield no colour.
    BlitFrom(*dc, {from.x, from.y, to.x, to.y}, source, rop, [&](int py) {
        const BYTE* line = py >= 0 && py < dib->Height() ? dib->Line(py) : nullptr;
        return [&, line](int px) -> std::optional<COLORREF> {
            if (!line || px < 0 || px >= dib->Width())
                return std::nullopt;
            return dib->At(line, px);
        };
    });
    return sh;
}

extern "C" int SetStretchBltMode(HDC handle, int mode)
{
    Dc* dc = DcOf(handle);
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    // A refused mode has returned 0 above, leaving the stored one as it was.
    return std::exchange(dc->state.stretchMode, mode);
}
