// Row strides and the rectangle copy that every path starts from.
#include "enhance/work_bitmap.h"

#include <algorithm>
#include <cstring>

namespace qx::enhance {

// Bytes in a row, with 24-bit rows rounded up to a multiple of 4: a width of 5 needs 15 bytes and
// gets 16. Returns -1 for an unsupported depth or width.
int64_t RowStride(int64_t width, int32_t bitsPerPixel)
{
    if (width <= 0 || width > INT32_MAX)
        return -1;
    if (bitsPerPixel == 24)
        return (width * 3 + 3) / 4 * 4;
    if (bitsPerPixel == 32)
        return width * 4;
    return -1;
}

namespace {

// Non-empty and inside the bitmap.
bool IsUsable(const RECT& r, const ImageView& view)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= view.width &&
           r.bottom <= view.height;
}

void CopySameSize(const ImageView& from, const RECT& a, const ImageView& to, const RECT& b)
{
    // Covers only the rectangle's pixels, so row padding and pixels beside the destination
    // rectangle keep their values.
    const size_t rowBytes = static_cast<size_t>(a.right - a.left) * kBytesPerPixel;
    for (int32_t y = 0; y < a.bottom - a.top; ++y)
        std::memcpy(to.Pixel(b.left, b.top + y), from.Pixel(a.left, a.top + y), rowBytes);
}

void CopyDoubled(const ImageView& from, const RECT& a, const ImageView& to, const RECT& b)
{
    const int32_t width = a.right - a.left;
    const size_t rowBytes = static_cast<size_t>(width) * 2 * kBytesPerPixel;
    for (int32_t y = 0; y < a.bottom - a.top; ++y) {
        const BYTE* in = from.Pixel(a.left, a.top + y);
        BYTE* out = to.Pixel(b.left, b.top + 2 * y);
        for (int32_t x = 0; x < width; ++x, in += 3, out += 6) {
            out[0] = out[3] = in[0];
            out[1] = out[4] = in[1];
            out[2] = out[5] = in[2];
        }
        // The second output row repeats the finished first one, so source row y fills destination
        // rows 2y and 2y + 1.
        std::memcpy(to.Pixel(b.left, b.top + 2 * y + 1), to.Pixel(b.left, b.top + 2 * y), rowBytes);
    }
}

// The source index of destination index i: rounded to the nearest, and never past the end
// (a step below one half would otherwise reach one past the last source pixel).
int32_t SampleIndex(int32_t i, float step, int32_t count)
{
    // Enlarging 2 pixels to 5 has a step of 0.4: index 4 gives 1.6 + 0.5, which truncates to 2 and
    // is limited to 1. Reducing 5 to 4 has a step of 1.25 and picks pixels 0, 1, 3 and 4.
    return std::min(static_cast<int32_t>(static_cast<float>(i) * step + 0.5f), count - 1);
}

void CopySampled(const ImageView& from, const RECT& a, const ImageView& to, const RECT& b)
{
    const int32_t fromWidth = a.right - a.left;
    const int32_t fromHeight = a.bottom - a.top;
    const int32_t toWidth = b.right - b.left;
    const int32_t toHeight = b.bottom - b.top;
    const float columnStep = static_cast<float>(fromWidth) / static_cast<float>(toWidth);
    const float rowStep = static_cast<float>(fromHeight) / static_cast<float>(toHeight);
    for (int32_t y = 0; y < toHeight; ++y) {
        const BYTE* in = from.Pixel(a.left, a.top + SampleIndex(y, rowStep, fromHeight));
        BYTE* out = to.Pixel(b.left, b.top + y);
        for (int32_t x = 0; x < toWidth; ++x, out += 3)
            std::memcpy(out, in + SampleIndex(x, columnStep, fromWidth) * kBytesPerPixel, kBytesPerPixel);
    }
}

} // namespace

// Copies one rectangle onto another, scaling when their sizes differ. Returns 0, or -1 before
// anything is written if a bitmap is not 24-bit or a rectangle is empty or reaches outside its
// bitmap.
int32_t CopyRect24(const WorkBitmap& source, const RECT& from, const WorkBitmap& destination, const RECT& to)
{
    if (source.desc().bitsPerPixel != 24 || destination.desc().bitsPerPixel != 24)
        return -1;
    const ImageView a = source.View();
    const ImageView b = destination.View();
    if (a.stride <= 0 || b.stride <= 0 || !IsUsable(from, a) || !IsUsable(to, b))
        return -1;
    const int32_t fromWidth = from.right - from.left;
    const int32_t fromHeight = from.bottom - from.top;
    const int32_t toWidth = to.right - to.left;
    const int32_t toHeight = to.bottom - to.top;
    // Exact doubling needs its own branch: with a step of 0.5 the sampler would send destination
    // columns 1 and 2 to source column 1, so the 2 x 2 blocks that the interpolator starts from
    // would be shifted.
    if (toWidth == fromWidth && toHeight == fromHeight)
        CopySameSize(a, from, b, to);
    else if (toWidth == 2 * fromWidth && toHeight == 2 * fromHeight)
        CopyDoubled(a, from, b, to);
    else
        CopySampled(a, from, b, to);
    return 0;
}

} // namespace qx::enhance
