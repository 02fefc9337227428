/*
 * Gives the stages one kind of bitmap over two kinds of memory. InitOver and InitRows only point
 * at pixels owned elsewhere, which must outlive the object, while InitPadded and InitDereplicated
 * allocate a 24-bit copy. Both copies are built in the same order: allocate, work out which area
 * of the copy the source can fill, copy that area, then let ExtendEdges fill the rest. Readers
 * reach the pixels through View and find the part without margins with Inner.
 */
#include "enhance/work/work_bitmap.h"

#include "enhance/stages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qx::enhance {

bool WorkBitmap::InitOver(BYTE* pixels, const VDImageDesc& desc)
{
    const int64_t stride = RowStride(desc.width, desc.bitsPerPixel);
    // INT32_MIN is refused because View takes the height's absolute value, which would not fit an
    // int32_t.
    if (pixels == nullptr || stride <= 0 || desc.height == 0 || desc.height == INT32_MIN)
        return false;
    owned_.reset();
    desc_ = desc;
    stride_ = static_cast<int32_t>(stride);
    pixels_ = pixels;
    margin_ = 0;
    return true;
}

bool WorkBitmap::InitRows(const WorkBitmap& whole, int32_t top, int32_t rows)
{
    const ImageView view = whole.View();
    // Comparing with height - top avoids the overflow that top + rows could have.
    if (view.pixels == nullptr || top < 0 || rows <= 0 || rows > view.height - top)
        return false;
    // The rows' memory starts at the row nearest the start of the whole bitmap's memory.
    const int32_t firstInMemory = view.topDown ? top : view.height - top - rows;
    VDImageDesc desc = whole.desc_;
    desc.height = view.topDown ? -rows : rows;
    desc.imageSize = whole.stride_ * rows;
    // In a bottom-up bitmap 10 rows high, rows 2 to 4 start at memory row 10 - 2 - 3 = 5.
    return InitOver(view.pixels + static_cast<ptrdiff_t>(firstInMemory) * whole.stride_, desc);
}

bool WorkBitmap::Allocate(int32_t width, int32_t height)
{
    const int64_t stride = RowStride(width, 24);
    if (stride <= 0 || height <= 0)
        return false;
    // The bytes are not initialised, so callers must fill both the rectangle and its margins.
    owned_.reset(new (std::nothrow) BYTE[static_cast<size_t>(stride) * static_cast<size_t>(height)]);
    if (!owned_)
        return false;
    desc_ = VDImageDesc{static_cast<int32_t>(sizeof(VDImageDesc)), width, height, 24,
                        static_cast<int32_t>(stride * height), 0};
    stride_ = static_cast<int32_t>(stride);
    pixels_ = owned_.get();
    margin_ = kWorkMargin;
    return true;
}

ImageView WorkBitmap::View() const
{
    return ImageView{pixels_, desc_.width, std::abs(desc_.height), stride_, desc_.height < 0};
}

RECT WorkBitmap::Inner() const
{
    return RECT{margin_, margin_, desc_.width - margin_, std::abs(desc_.height) - margin_};
}

// Columns go first, because the rows copied afterwards are full width and take their corners from
// the extended columns. The filled area must not be empty.
void WorkBitmap::ExtendEdges(const RECT& filled)
{
    const ImageView view = View();
    for (int32_t y = filled.top; y < filled.bottom; ++y) {
        BYTE* row = view.Row(y);
        for (int32_t x = 0; x < filled.left; ++x)
            std::memcpy(row + x * kBytesPerPixel, row + filled.left * kBytesPerPixel, kBytesPerPixel);
        for (int32_t x = filled.right; x < view.width; ++x)
            std::memcpy(row + x * kBytesPerPixel, row + (filled.right - 1) * kBytesPerPixel, kBytesPerPixel);
    }
    const size_t rowBytes = static_cast<size_t>(view.width) * kBytesPerPixel;
    for (int32_t y = 0; y < filled.top; ++y)
        std::memcpy(view.Row(y), view.Row(filled.top), rowBytes);
    for (int32_t y = filled.bottom; y < view.height; ++y)
        std::memcpy(view.Row(y), view.Row(filled.bottom - 1), rowBytes);
}

bool WorkBitmap::InitPadded(const WorkBitmap& source, const RECT& rect)
{
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    if (!Allocate(width + 2 * kWorkMargin, height + 2 * kWorkMargin))
        return false;
    const ImageView from = source.View();
    // The rectangle plus margins, clipped to the source. For {0, 9, 2, 10} in a 12 x 10 source it
    // is {0, 7, 4, 10}, which lands at {2, 0, 6, 3} in the 6 x 5 copy; columns 0 and 1 and rows 3
    // and 4 are then repeated.
    const RECT area{std::max(rect.left - kWorkMargin, 0), std::max(rect.top - kWorkMargin, 0),
                    std::min(rect.right + kWorkMargin, from.width), std::min(rect.bottom + kWorkMargin, from.height)};
    const RECT filled{area.left - rect.left + kWorkMargin, area.top - rect.top + kWorkMargin,
                      area.right - rect.left + kWorkMargin, area.bottom - rect.top + kWorkMargin};
    const ImageView to = View();
    const size_t rowBytes = static_cast<size_t>(area.right - area.left) * kBytesPerPixel;
    for (int32_t y = area.top; y < area.bottom; ++y)
        std::memcpy(to.Pixel(filled.left, y - area.top + filled.top), from.Pixel(area.left, y), rowBytes);
    ExtendEdges(filled);
    return true;
}

bool WorkBitmap::InitDereplicated(const WorkBitmap& source, const RECT& rect, const ReplicationStage& detector)
{
    ReducedRect reduced;
    if (detector.MapRect(rect, kWorkMargin, &reduced) != 0 || reduced.width <= 0 || reduced.height <= 0)
        return false;
    const int32_t innerWidth = reduced.width - reduced.margins[0] - reduced.margins[2];
    const int32_t innerHeight = reduced.height - reduced.margins[1] - reduced.margins[3];
    if (innerWidth <= 0 || innerHeight <= 0 || !Allocate(innerWidth + 2 * kWorkMargin, innerHeight + 2 * kWorkMargin))
        return false;
    // The margins run left, top, right, bottom and can be narrower than two pixels. With {0, 2, 2,
    // 1} around 5 x 4 pixels, the filled area is {2, 0, 9, 7} in a 9 x 8 copy.
    const RECT filled{kWorkMargin - reduced.margins[0], kWorkMargin - reduced.margins[1],
                      kWorkMargin + innerWidth + reduced.margins[2], kWorkMargin + innerHeight + reduced.margins[3]};
    if (CopyRect24(source, reduced.source, *this, filled) != 0)
        return false;
    ExtendEdges(filled);
    return true;
}

} // namespace qx::enhance
