/*
 * Reads pixels of a Windows DIB stored top-down, bottom-up or run-length coded, optionally turned
 * a quarter. Open checks the header and works out the layout the other methods rely on, so it must
 * have returned true first. Row and Sample handle each accepted depth, while RgbFrameRow and
 * RgbFrameStep let a caller walk uncompressed 24-bit pixels by pointer.
 */
#include "render/image/dib_view.h"

#include <cstdlib>

namespace qx::render {

bool DibView::Open(const BITMAPINFO* info, const void* bits, bool turned)
{
    if (info == nullptr || bits == nullptr)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    bits_ = h.biBitCount;
    if ((bits_ != 1 && bits_ != 4 && bits_ != 8 && bits_ != 24) || h.biWidth <= 0 || h.biWidth > 0x7FFF ||
        h.biHeight == 0 || std::abs(h.biHeight) > 0x7FFF)
        return false;
    compression_ = h.biCompression;
    width_ = h.biWidth;
    height_ = std::abs(h.biHeight);
    topDown_ = h.biHeight < 0;
    turned_ = turned;
    data_ = static_cast<const BYTE*>(bits);
    // Rows are padded to 4 bytes: 50 pixels at 24 bits give 1231 / 8 = 153, cut down to 152.
    stride_ = ((static_cast<DWORD>(bits_) * width_ + 31) / 8) & ~DWORD{3};
    colours_ = info->bmiColors;
    colourCount_ = bits_ == 24 ? 0 : 1u << bits_;
    // biClrUsed can only lower the count: at 8 bits, 16 gives 16, while 0 or 300 keeps 256.
    if (h.biClrUsed != 0 && h.biClrUsed < colourCount_)
        colourCount_ = h.biClrUsed;
    if (compression_ == BI_RLE8 || compression_ == BI_RLE4) {
        if ((compression_ == BI_RLE8) != (bits_ == 8) || (compression_ == BI_RLE4) != (bits_ == 4) || topDown_)
            return false;
        rle_ = std::make_unique<DIBRleReader>(data_, h.biSizeImage, width_, height_, compression_ == BI_RLE8);
        rleRow_.assign(rle_->RowBytes() + 1, 0);
    }
    return true;
}

DWORD DibView::PaletteEntries() const
{
    return colourCount_;
}

const BYTE* DibView::StoredRow(int y) const
{
    return data_ + static_cast<size_t>(topDown_ ? y : height_ - 1 - y) * stride_;
}

// An RLE row is decoded into one shared buffer and kept until a different row is asked for, which
// overwrites what an earlier pointer shows.
const BYTE* DibView::Row(int y)
{
    if (rle_ == nullptr)
        return StoredRow(y);
    const int stored = topDown_ ? y : height_ - 1 - y;
    if (stored != rleRowNumber_) {
        rle_->ReadRow(rleRow_.data(), static_cast<DWORD>(stored));
        rleRowNumber_ = stored;
    }
    return rleRow_.data();
}

const BYTE* DibView::RgbFrameRow(int v) const
{
    // Turned, pixel u of row v is DIB pixel (v, height − 1 − u).
    return turned_ ? StoredRow(height_ - 1) + 3 * static_cast<size_t>(v) : StoredRow(v);
}

ptrdiff_t DibView::RgbFrameStep() const
{
    if (!turned_)
        return 3;
    const auto stride = static_cast<ptrdiff_t>(stride_);
    // A step in u goes up one DIB row, which lies at a higher address when stored bottom-up. The
    // cast comes first because negating a DWORD would wrap.
    return topDown_ ? -stride : stride;
}

DWORD DibView::Sample(int u, int v)
{
    // Turned: (u, v) of the page frame is DIB pixel (v, height − 1 − u).
    const int x = turned_ ? v : u;
    const int y = turned_ ? height_ - 1 - u : v;
    const BYTE* row = Row(y);
    switch (bits_) {
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    case 8:
        return row[x];
    default:
        // Stored bytes run blue, green, red, so hex 10 20 30 gives 0x302010; the cases above
        // return a palette index instead.
        return DWORD{row[3 * x + 2]} << 16 | DWORD{row[3 * x + 1]} << 8 | row[3 * x];
    }
}

} // namespace qx::render
