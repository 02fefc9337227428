/*
 * Checks a bitmap's header, colour table and size once, in Open, so that later reads need no
 * checks of their own on these. Open uses ColourCount and Stride to work out what the header
 * requires, and gives nothing if the caller's buffers are smaller.
 */
#include "platform/window/dib_pixels.h"

#include <cstdlib>

namespace qx::window {

size_t DibPixels::ColourCount(const BITMAPINFOHEADER& header)
{
    if (header.biBitCount > 8)
        return 0;
    // A zero biClrUsed means the full table: 16 colours at 4 bits.
    return header.biClrUsed != 0 ? header.biClrUsed : size_t{1} << header.biBitCount;
}

size_t DibPixels::Stride(const BITMAPINFOHEADER& header)
{
    // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, giving 32 bytes.
    return (static_cast<size_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
}

std::optional<DibPixels> DibPixels::Open(const BITMAPINFOHEADER& header, const RGBQUAD* colours, size_t colourCount,
                                         const BYTE* bits, size_t bitsSize, int maxSide)
{
    const int bpp = header.biBitCount;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biCompression != BI_RGB ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) || header.biWidth <= 0 ||
        header.biWidth > maxSide || header.biHeight == 0 || std::abs(header.biHeight) > maxSide || !bits)
        return std::nullopt;
    const size_t wanted = ColourCount(header);
    if (wanted > 256 || colourCount < wanted || (wanted != 0 && !colours))
        return std::nullopt;
    DibPixels dib;
    dib.width_ = header.biWidth;
    dib.height_ = std::abs(header.biHeight);
    dib.topDown_ = header.biHeight < 0;
    dib.bitCount_ = bpp;
    dib.stride_ = Stride(header);
    if (dib.stride_ * static_cast<size_t>(dib.height_) > bitsSize)
        return std::nullopt;
    // Table and pixels are borrowed, so the caller must keep both alive.
    dib.colours_ = colours;
    dib.colourCount_ = wanted;
    dib.bits_ = bits;
    return dib;
}

} // namespace qx::window
