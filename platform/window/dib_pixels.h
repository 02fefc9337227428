#pragma once
// Reading a device-independent bitmap: its header, colour table and rows, checked before any
// pixel is read. Rows are counted from the top whatever order the bitmap stores them in.
#include "platform/win/dib.h"
#include "platform/window/wingdi.h"

#include <cstddef>
#include <optional>

namespace qx::window {

class DibPixels {
public:
    // The bitmap when its header is one this system draws (1, 4, 8, 24 or 32 bits, no
    // compression, sides 1 to maxSide) and `bitsSize` holds all its rows; else nothing.
    static std::optional<DibPixels> Open(const BITMAPINFOHEADER& header, const RGBQUAD* colours, size_t colourCount,
                                         const BYTE* bits, size_t bitsSize, int maxSide);
    // Colour-table entries the header asks for (0 above 8 bits); above 256 the header is refused.
    static size_t ColourCount(const BITMAPINFOHEADER& header);
    static size_t Stride(const BITMAPINFOHEADER& header);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool TopDown() const { return topDown_; }
    // The bytes of row y from the top.
    const BYTE* Line(int y) const { return bits_ + stride_ * static_cast<size_t>(topDown_ ? y : height_ - 1 - y); }
    // The pixel at x of a row from Line; nothing for an index beyond the colour table. Inline:
    // stretching a bitmap reads every pixel through here.
    std::optional<COLORREF> At(const BYTE* line, int x) const
    {
        if (bitCount_ > 8) {
            const BYTE* p = line + static_cast<size_t>(x) * static_cast<size_t>(bitCount_ / 8);
            return RGB(p[2], p[1], p[0]);
        }
        const size_t bit = static_cast<size_t>(x) * static_cast<size_t>(bitCount_);
        const unsigned index = (line[bit / 8] >> (8 - bitCount_ - bit % 8)) & ((1u << bitCount_) - 1);
        if (index >= colourCount_)
            return std::nullopt;
        const RGBQUAD& c = colours_[index];
        return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
    }
    // The pixel at (x, y) from the top.
    std::optional<COLORREF> At(int x, int y) const { return At(Line(y), x); }

private:
    DibPixels() = default;
    const RGBQUAD* colours_ = nullptr;
    size_t colourCount_ = 0;
    const BYTE* bits_ = nullptr;
    size_t stride_ = 0;
    int width_ = 0;
    int height_ = 0;
    int bitCount_ = 0;
    bool topDown_ = false;
};

} // namespace qx::window
