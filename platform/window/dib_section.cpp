// Device-independent bitmap sections: bitmaps whose pixels are the caller's to read and write,
// here one bit per pixel, which is what printer drivers draw text into.
#include <algorithm>
#include <cstdlib>

#include "platform/win/last_error.h"
#include "platform/window/gdi_impl.h"

namespace qx::window {

namespace {

// Brightness times 100, in whole numbers: the weights add up to 100, so white is 25500.
int Level(COLORREF c)
{
    return 30 * GetRValue(c) + 59 * GetGValue(c) + 11 * GetBValue(c);
}

} // namespace

// An exact match wins, then the nearer brightness; a tie gives 0. Between black (0) and white (1),
// grey 128 is 12700 from white and 12800 from black, so it becomes 1.
bool DibBits::BitFor(COLORREF colour) const
{
    colour &= 0xFFFFFF;
    return colour == colours[1] || (colour != colours[0] && std::abs(Level(colour) - Level(colours[1])) <
                                                                std::abs(Level(colour) - Level(colours[0])));
}

// Rows are stored bottom up, while y counts from the top. The leftmost pixel is the high bit: x =
// 10 is mask 0x20 in byte 1. Nothing is clipped, so x and y must lie inside the bitmap.
void DibBits::Put(int x, int y, int height, COLORREF colour)
{
    BYTE& byte = bits[static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x >> 3)];
    const auto mask = static_cast<BYTE>(0x80 >> (x & 7));
    byte = static_cast<BYTE>(BitFor(colour) ? byte | mask : byte & ~mask);
}

// Paints `colour` where the mask has a 1 and leaves the other pixels alone, up to eight at a time.
void DibBits::PutMask(int x, int y, int height, const BYTE* mask, int maskX, int count, COLORREF colour)
{
    BYTE* row = bits.data() + static_cast<size_t>(height - 1 - y) * stride;
    const bool one = BitFor(colour);
    while (count > 0) {
        // Eight mask bits from maskX on, aligned to the high bit.
        const int n = std::min(count, 8);
        const BYTE* from = mask + (maskX >> 3);
        const int skew = maskX & 7;
        unsigned window = static_cast<unsigned>(from[0]) << 8;
        // The second mask byte is read only when the bits reach into it, so the last step does not
        // read past the mask.
        if (skew + n > 8)
            window |= from[1];
        // Drops the bits before maskX and those beyond n: with n = 3, only the top three bits
        // (0xE0) remain.
        const unsigned take = (window << skew >> 8) & (0xFF00u >> n) & 0xFF;
        // Into the row at x, across at most two bytes.
        BYTE* to = row + (x >> 3);
        const int shift = x & 7;
        const auto first = static_cast<BYTE>(take >> shift);
        // With shift 3, a full 0xFF splits into 0x1F and 0xE0. With shift 0 this is 0, and the
        // next byte, which may lie beyond the row, stays untouched.
        const auto second = static_cast<BYTE>((take << (8 - shift)) & 0xFF);
        to[0] = static_cast<BYTE>(one ? to[0] | first : to[0] & ~first);
        if (second != 0)
            to[1] = static_cast<BYTE>(one ? to[1] | second : to[1] & ~second);
        x += n;
        maskX += n;
        count -= n;
    }
}

Canvas::Canvas(int w, int h, std::unique_ptr<DibBits> section) : width(w), height(h), mono(true), dib(std::move(section))
{
}

} // namespace qx::window

using namespace qx::window;

extern "C" HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    // Cleared first, so that every later failure leaves the caller a null pointer.
    if (bits != nullptr)
        *bits = nullptr;
    if (DcOf(dc) == nullptr || info == nullptr || bits == nullptr || section != nullptr || usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // A negative height, meaning rows stored top down, is refused too, because Put and PutMask
    // count rows from the bottom.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 1 || h.biCompression != BI_RGB ||
        h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > 0x7FFF || h.biHeight > 0x7FFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return qx::CatchToLastError<HBITMAP>(nullptr, [&] {
        auto dib = std::make_unique<DibBits>();
        dib->stride = (static_cast<size_t>(h.biWidth) + 31) / 32 * 4;
        dib->bits.assign(dib->stride * static_cast<size_t>(h.biHeight), 0);
        // bmiColors is declared with one element, but a 1-bit bitmap has two colours, so the
        // caller must supply the second right behind it.
        for (int i = 0; i < 2; ++i) {
            const RGBQUAD& c = (&info->bmiColors[0])[i];
            dib->colours[i] = RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
        }
        // Taken before `dib` is moved away. The move passes on ownership only, so the pixel memory
        // stays at this address.
        BYTE* memory = dib->bits.data();
        const HBITMAP bitmap = NewBitmap(std::make_shared<Canvas>(h.biWidth, h.biHeight, std::move(dib)));
        if (bitmap != nullptr)
            *bits = memory;
        return bitmap;
    });
}

// Drawing reaches a section's bits at once; there is no batch to flush.
extern "C" BOOL GdiFlush()
{
    return TRUE;
}
