/*
 * Builds a band bitmap of one or more planes and moves a row cursor over it. The descriptor comes
 * from a memory collection and the pixels from the heap, so Free has to return each to its own
 * source. Each row holds its planes one after another; the cursor therefore steps by all planes of
 * a row, and the plane getters add the offset within it. Until Create succeeds there is no
 * descriptor, and the cursor, fill and getter calls answer with an error or null.
 */
#include "inc/cpp_bitmap.h"

#include <cstring>
#include <new>

#include "common/csmemblock.h"
#include "common/csmemcollection.h"
#include "inc/device_context.h"

namespace {

constexpr int32_t kNoMemory = -3;
constexpr int32_t kBadArgument = -4;
constexpr int32_t kUnusableRequest = -5;
constexpr char kSourceName[] = "..\\..\\inc\\cpp_bitmap";
constexpr DWORD kDescriptorLine = 249;

// A plane's row bytes, padded to 4; may exceed what the 16-bit descriptor field holds.
DWORD RowBytes(WORD width, WORD bitsPerPixel)
{
    // Ten pixels of 24 bits are 240 bits, which makes 30 bytes, padded to 32.
    const DWORD bytes = (DWORD{width} * bitsPerPixel + 7) / 8;
    return (bytes + 3) & ~DWORD{3};
}

} // namespace

// Forgets the pointers without freeing anything, and leaves dwOwnsBits as it is.
void BITMAP_OBJ::Reset()
{
    pDesc = nullptr;
    pPrevRow = pRow = pNextRow = nullptr;
    wRow = 0;
    hBits = nullptr;
    pCollection = nullptr;
}

// Memory from an earlier Create is forgotten here, not released, so call Free before using the
// object again. A null dc ends as kBadArgument because it brings no collection; status may be
// null.
void BITMAP_OBJ::Create(DeviceContext* dc, WORD width, WORD height, BYTE planes, WORD bitsPerPixel, int32_t option,
                        int32_t* status, BYTE fill, DWORD ownsBits)
{
    Reset();
    dwOwnsBits = 0;
    const int32_t result = Allocate(dc, dc != nullptr ? dc->pMemBitmaps : nullptr, width, height, planes,
                                    bitsPerPixel, option, fill, ownsBits);
    if (status != nullptr)
        *status = result;
}

int32_t BITMAP_OBJ::Allocate(DeviceContext* dc, CSMemCollection* collection, WORD width, WORD height, BYTE planes,
                             WORD bitsPerPixel, int32_t option, BYTE fill, DWORD ownsBits)
{
    if (option != 0 || width == 0 || height == 0 || planes == 0 || bitsPerPixel == 0)
        return kUnusableRequest;
    // The descriptor keeps the bits per pixel in one byte, hence the limit of 0xFF.
    if (collection == nullptr || bitsPerPixel > 0xFF)
        return kBadArgument;
    // The descriptor keeps the row bytes in 16 bits: a wider row would be cut and overrun.
    const DWORD rowBytes = RowBytes(width, bitsPerPixel);
    if (rowBytes > 0xFFFF)
        return kUnusableRequest;
    BYTE* block = nullptr;
    const int32_t status =
        collection->NewBlockPtrA(sizeof(BITMAP_DESC), CSMEMBLOCK_ZERO_FILL | CSMEMBLOCK_ALIGN_8, &block, kSourceName, kDescriptorLine);
    if (status < 0 || block == nullptr) {
        Reset();
        return status < 0 ? status : kNoMemory;
    }
    auto* desc = new (block) BITMAP_DESC{};
    desc->bmWidth = width;
    desc->bmHeight = height;
    desc->bmWidthBytes = static_cast<WORD>(rowBytes);
    desc->bmPlanes = planes;
    desc->bmBitsPixel = static_cast<BYTE>(bitsPerPixel);
    desc->dwPlaneSize = DWORD{desc->bmWidthBytes} * height;
    desc->pDeviceContext = dc;
    const size_t size = size_t{planes} * desc->dwPlaneSize;
    desc->bmBits = new (std::nothrow) BYTE[size];
    if (desc->bmBits == nullptr) {
        // The descriptor goes back to the collection so that a failed pixel allocation leaves
        // nothing behind.
        collection->DeleteBlockPtr(block);
        Reset();
        return kNoMemory;
    }
    // The object takes the memory only after both allocations have succeeded, so a failed Create
    // leaves pDesc null.
    pDesc = desc;
    hBits = desc->bmBits;
    pCollection = collection;
    dwOwnsBits = ownsBits;
    std::memset(desc->bmBits, fill, size);
    SelectRow(0);
    return 0;
}

// Does nothing for a bitmap that does not own its bits, whose pointers then stay set. Reset clears
// pDesc, so a second call is harmless.
void BITMAP_OBJ::Free()
{
    if (dwOwnsBits == 0 || pDesc == nullptr)
        return;
    delete[] pDesc->bmBits;
    if (pCollection != nullptr)
        pCollection->DeleteBlockPtr(reinterpret_cast<BYTE*>(pDesc));
    Reset();
}

int32_t BITMAP_OBJ::SelectRow(WORD row)
{
    if (pDesc == nullptr)
        return kBadArgument;
    // Any row past the last one clears the cursor; NextRow then keeps returning kBitmapEnd until
    // SelectRow picks a valid row.
    if (row >= pDesc->bmHeight || pDesc->bmBits == nullptr) {
        pPrevRow = pRow = pNextRow = nullptr;
        wRow = 0;
        return kBitmapEnd;
    }
    // With 2 planes of 8 bytes a row takes 16 bytes, so row 2 starts at byte 32.
    const size_t rowSize = size_t{pDesc->bmPlanes} * pDesc->bmWidthBytes;
    BYTE* bits = pDesc->bmBits;
    pRow = bits + row * rowSize;
    pPrevRow = row > 0 ? pRow - rowSize : nullptr;
    pNextRow = row + 1 < pDesc->bmHeight ? pRow + rowSize : nullptr;
    wRow = row;
    return 0;
}

int32_t BITMAP_OBJ::NextRow()
{
    if (pDesc == nullptr)
        return kBadArgument;
    if (pRow == nullptr)
        return kBitmapEnd;
    // The sum is compared as an int before it is narrowed, so it cannot wrap to row 0 in a bitmap
    // 65535 rows high. Passing bmHeight makes SelectRow report the end.
    return SelectRow(wRow + 1 >= pDesc->bmHeight ? pDesc->bmHeight : static_cast<WORD>(wRow + 1));
}

BYTE* BITMAP_OBJ::PlaneOf(BYTE* row, BYTE plane) const
{
    if (pDesc == nullptr || row == nullptr || pDesc->bmBits == nullptr || plane >= pDesc->bmPlanes)
        return nullptr;
    return row + size_t{plane} * pDesc->bmWidthBytes;
}

BYTE* BITMAP_OBJ::GetRow(BYTE plane) const
{
    return PlaneOf(pRow, plane);
}

BYTE* BITMAP_OBJ::GetNextRow(BYTE plane) const
{
    return PlaneOf(pNextRow, plane);
}

int32_t BITMAP_OBJ::Fill(BYTE value)
{
    if (pDesc == nullptr || pDesc->bmBits == nullptr)
        return kBadArgument;
    std::memset(pDesc->bmBits, value, size_t{pDesc->bmPlanes} * pDesc->dwPlaneSize);
    return 0;
}
