#pragma once
// A device-independent bitmap as the stretch roads read it: rows top-down, optionally seen
// turned a quarter turn (as a rotated page draws it), one pixel at a time or one stored row.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/win/dib.h"
#include "render/image/rle_reader.h"

namespace qx::render {

class DibView {
public:
    // False for a header this system does not draw (depth, compression, extents).
    bool Open(const BITMAPINFO* info, const void* bits, bool turned);

    int Width() const { return turned_ ? height_ : width_; }   // in the frame seen
    int Height() const { return turned_ ? width_ : height_; }
    int DibWidth() const { return width_; }
    int DibHeight() const { return height_; }
    int BitsPixel() const { return bits_; }
    bool Turned() const { return turned_; }
    DWORD Compression() const { return compression_; }
    const BYTE* Bits() const { return data_; }
    // Colour table entries the header names (0 for 24 bits).
    DWORD PaletteEntries() const;
    RGBQUAD Colour(DWORD index) const { return colours_[index]; }

    // Top-down DIB row y (rows past the DIB are zero).
    const BYTE* Row(int y);
    // Pixel (u, v) of the frame seen: an index, or 0x00RRGGBB for 24 bits.
    DWORD Sample(int u, int v);
    // An uncompressed 24-bit DIB read in place: row v of the frame seen starts at pixel 0 of
    // RgbFrameRow(v), each next pixel RgbFrameStep() bytes on (along a DIB column when turned).
    const BYTE* RgbFrameRow(int v) const;
    ptrdiff_t RgbFrameStep() const;

private:
    const BYTE* StoredRow(int y) const;

    const RGBQUAD* colours_ = nullptr;
    const BYTE* data_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int bits_ = 0;
    bool topDown_ = false;
    bool turned_ = false;
    DWORD compression_ = 0;
    DWORD stride_ = 0;
    DWORD colourCount_ = 0;
    std::unique_ptr<DIBRleReader> rle_;
    std::vector<BYTE> rleRow_;
    int rleRowNumber_ = -1;
};

} // namespace qx::render
