/*
 * Attaches a bitmap object to rows the caller owns, and turns the first rows of a band by 180
 * degrees in place. The turn swaps rows in pairs from the outside in, plane by plane, mirroring
 * both into scratch rows before either is written back. One-bit rows are mirrored bit by bit
 * through a byte table, eight-bit rows by reversing their bytes.
 */
#include "ddi/band_bitmap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace ddi {
namespace {

// Bit k of the index lands in bit 7 - k, so 0xC0 becomes 0x03.
constexpr std::array<BYTE, 256> MakeBitReversal()
{
    std::array<BYTE, 256> table{};
    for (unsigned value = 0; value < 256; ++value) {
        unsigned reversed = 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            if ((value & (1u << bit)) != 0)
                reversed |= 0x80u >> bit;
        table[value] = static_cast<BYTE>(reversed);
    }
    return table;
}

constexpr std::array<BYTE, 256> kBitReversal = MakeBitReversal();

// Writes the reversed row of `from` into `to` (r bytes each; the areas differ).
void ReverseOneBitRow(const BYTE* from, BYTE* to, size_t r, unsigned width)
{
    // Width 10 gives used 2 and spare 6; width 16 gives 0 for both, and whole bytes can be
    // reversed.
    const unsigned used = width % 8;
    const unsigned spare = (8 - used) % 8;
    for (size_t j = 0; j < r; ++j) {
        const BYTE last = from[r - 1 - j];
        if (spare == 0) {
            to[j] = kBitReversal[last];
            continue;
        }
        // The row is in effect shifted right by the spare bits, so that the reversed row starts
        // with its last pixel. For the bytes C0 40 at width 10, the first result is 40 >> 6 joined
        // with C0 << 2 cut to a byte, 01, which reverses to 80.
        const BYTE before = j + 2 <= r ? from[r - 2 - j] : BYTE{0xFF};
        to[j] = kBitReversal[static_cast<BYTE>((last >> spare) | (before << used))];
    }
    if (spare != 0)
        to[r - 1] |= static_cast<BYTE>((1u << spare) - 1);
}

void ReverseRow(const BYTE* from, BYTE* to, size_t r, const BITMAP_DESC& desc)
{
    if (desc.bmBitsPixel == 1)
        ReverseOneBitRow(from, to, r, desc.bmWidth);
    else
        std::reverse_copy(from, from + r, to);
}

} // namespace

BITMAP_OBJ& AttachBitmap(BITMAP_OBJ& bitmap, BITMAP_DESC* header, int32_t* status)
{
    bitmap.dwOwnsBits = 0;
    bitmap.hBits = nullptr;
    bitmap.pCollection = nullptr;
    bitmap.pDesc = header;
    int32_t result = -4;
    if (header != nullptr) {
        bitmap.SelectRow(0);
        result = 0;
    } else {
        bitmap.pPrevRow = bitmap.pRow = bitmap.pNextRow = nullptr;
        bitmap.wRow = 0;
    }
    if (status != nullptr)
        *status = result;
    return bitmap;
}

int32_t Rotate180(BITMAP_OBJ& bitmap, WORD rows)
{
    const BITMAP_DESC* desc = bitmap.pDesc;
    if (desc == nullptr || desc->bmBits == nullptr || rows == 0)
        return 0;
    rows = std::min<WORD>(rows, desc->bmHeight);
    const size_t r = desc->bmBitsPixel == 8 ? size_t{desc->bmWidth} : (size_t{desc->bmWidth} + 7) / 8;
    const size_t stride = size_t{desc->bmPlanes} * desc->bmWidthBytes;
    std::vector<BYTE> upper(r);
    std::vector<BYTE> lower(r);
    // With three rows the middle one is its own partner and is simply mirrored.
    for (size_t i = 0; i <= (rows - 1u) / 2; ++i) {
        const size_t partner = rows - 1u - i;
        for (size_t plane = 0; plane < desc->bmPlanes; ++plane) {
            BYTE* top = desc->bmBits + i * stride + plane * desc->bmWidthBytes;
            BYTE* bottom = desc->bmBits + partner * stride + plane * desc->bmWidthBytes;
            ReverseRow(top, upper.data(), r, *desc);
            ReverseRow(bottom, lower.data(), r, *desc);
            std::memcpy(bottom, upper.data(), r);
            std::memcpy(top, lower.data(), r);
        }
    }
    return 0;
}

} // namespace ddi
