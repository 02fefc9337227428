/*
 * Checks bitmap descriptions before their memory is used, and walks their rows through a cursor.
 * Bind has to succeed before rows are selected or planes read, because those calls go through the
 * object it stores. Source and pattern bitmaps are first reduced to a kind number, with 0 for
 * unusable, and then given a cursor of their own.
 */
#include "render24/band.h"

#include "inc/device_context.h"

namespace qx::render24 {
namespace {

// One plane of 1, 4 or 8 bits, or three planes of 1 or 8 bits.
bool IsKnownFormat(BYTE planes, BYTE bitsPerPixel)
{
    if (planes == 1)
        return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8;
    return planes == 3 && (bitsPerPixel == 1 || bitsPerPixel == 8);
}

} // namespace

bool Band::Bind(DeviceContext* dc)
{
    if (dc == nullptr || dc->pColourBand == nullptr)
        return false;
    const BITMAP_DESC* desc = dc->pColourBand->pDesc;
    if (desc == nullptr || desc->bmBits == nullptr || desc->bmPlanes != 3 || desc->bmBitsPixel != 8 ||
        desc->bmWidth > desc->bmWidthBytes || desc->bmWidth == 0 || desc->bmHeight == 0)
        return false;
    // Members change only after each check has passed, so a failed Bind leaves an earlier binding
    // as it was.
    object_ = dc->pColourBand;
    width_ = desc->bmWidth;
    height_ = desc->bmHeight;
    return true;
}

bool Band::Select(int row)
{
    return row >= 0 && row < height_ && object_->SelectRow(static_cast<WORD>(row)) == 0;
}

bool Band::Next()
{
    return object_->NextRow() == 0;
}

void Band::Planes(uint8_t* (&planes)[3]) const
{
    for (int k = 0; k < 3; ++k)
        planes[k] = Plane(k);
}

int BitmapKind(const BITMAP_DESC* desc)
{
    if (desc == nullptr || desc->bmBits == nullptr || desc->bmWidth == 0 || desc->bmHeight == 0 ||
        !IsKnownFormat(desc->bmPlanes, desc->bmBitsPixel))
        return 0;
    // Ten pixels of 4 bits need 40 bits: a row of 5 bytes passes, one of 4 is refused.
    const DWORD rowBits = DWORD{desc->bmWidth} * desc->bmBitsPixel;
    if (DWORD{desc->bmWidthBytes} * 8 < rowBits)
        return 0;
    return desc->bmPlanes * desc->bmBitsPixel;
}

BITMAP_OBJ AttachBitmap(const BITMAP_DESC* desc)
{
    BITMAP_OBJ object;
    object.pDesc = const_cast<BITMAP_DESC*>(desc);
    object.SelectRow(0);
    return object;
}

} // namespace qx::render24
