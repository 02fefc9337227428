/*
 * Turns a surface as the driver sent it into an image with a bitmap header. Pixels of 16 bits are
 * expanded into a new 24-bit copy and those of 32 bits narrowed in place; then red and blue are
 * exchanged and top-down rows reversed where the surface asks for it. Bits that the codec hook
 * recognises skip these steps. Apart from the 16-bit copy, the caller's own surface is changed,
 * and its swap and top-down marks are cleared so that a second pass does not undo the first.
 */
#include "ddi/draw/surfaces.h"

#include <algorithm>
#include <cstring>

namespace ddi::draw {
namespace {

constexpr DWORD kFormat16 = 4;
constexpr DWORD kFormat24 = 5;
constexpr DWORD kFormat32 = 6;

LONG Stride24(LONG width)
{
    // Rows are padded to four bytes: width 5 needs 120 bits, which rounds up to four 32-bit units,
    // or 16 bytes.
    return ((24 * width + 31) / 32) * 4;
}

// One 16-bit pixel as blue-first bytes, by the layout of its three fields.
void Expand16(WORD v, WORD layout, BYTE* out)
{
    // Multiplying before dividing maps a full field to 255 and 16 of 31 to 131. The layout says
    // which field has six bits: 2 the top, 3 the middle, 4 the lowest; otherwise all have five.
    switch (layout) {
    case 2:
        out[0] = static_cast<BYTE>((v & 31) * 255 / 31);
        out[1] = static_cast<BYTE>(((v >> 5) & 31) * 255 / 31);
        out[2] = static_cast<BYTE>(((v >> 10) & 63) * 255 / 63);
        break;
    case 3:
        out[0] = static_cast<BYTE>((v & 31) * 255 / 31);
        out[1] = static_cast<BYTE>(((v >> 5) & 63) * 255 / 63);
        out[2] = static_cast<BYTE>(((v >> 11) & 31) * 255 / 31);
        break;
    case 4:
        out[0] = static_cast<BYTE>((v & 63) * 255 / 63);
        out[1] = static_cast<BYTE>(((v >> 6) & 31) * 255 / 31);
        out[2] = static_cast<BYTE>(((v >> 11) & 31) * 255 / 31);
        break;
    default:
        out[0] = static_cast<BYTE>((v & 31) * 255 / 31);
        out[1] = static_cast<BYTE>(((v >> 5) & 31) * 255 / 31);
        out[2] = static_cast<BYTE>(((v >> 10) & 31) * 255 / 31);
    }
}

std::unique_ptr<ConvertedSurface> From16(const KMSurface& s)
{
    auto out = std::make_unique<ConvertedSurface>();
    KMSurface& t = out->surface;
    // The copy keeps the swap and top-down marks, so the later steps act on it and leave the
    // source alone.
    t = s;
    t.format = kFormat24;
    t.palette = nullptr;
    t.paletteCount = 0;
    t.stride = Stride24(s.width);
    t.size = static_cast<DWORD>(t.stride) * static_cast<DWORD>(s.height);
    out->bits.assign(t.size, 0);
    t.bits = out->bits.data();
    for (LONG y = 0; y < s.height; ++y) {
        const BYTE* from = s.bits + size_t{static_cast<DWORD>(s.stride)} * y;
        BYTE* to = t.bits + size_t{static_cast<DWORD>(t.stride)} * y;
        for (LONG x = 0; x < s.width; ++x)
            Expand16(Load<WORD>(from + 2 * x), s.layout, to + 3 * x);
    }
    return out;
}

// Works front to back in one buffer. As long as the old stride holds a full row, the write
// position never passes the read position, so no pixel is lost before it is read. Source and
// target of the early pixels overlap, hence memmove. The fourth byte is dropped.
void Narrow32(KMSurface& s)
{
    const LONG stride = Stride24(s.width);
    for (LONG y = 0; y < s.height; ++y) {
        const BYTE* from = s.bits + size_t{static_cast<DWORD>(s.stride)} * y;
        BYTE* to = s.bits + size_t{static_cast<DWORD>(stride)} * y;
        for (LONG x = 0; x < s.width; ++x)
            std::memmove(to + 3 * x, from + 4 * x, 3);
    }
    s.stride = stride;
    s.size = static_cast<DWORD>(stride) * static_cast<DWORD>(s.height);
    s.format = kFormat24;
}

// Whole blocks through a buffer that stays in the first-level cache: a photograph's rows swapped
// a byte at a time took three times as long.
void SwapRows(BYTE* a, BYTE* b, size_t bytes)
{
    BYTE spare[4096];
    for (size_t done = 0; done < bytes; done += sizeof spare) {
        const size_t n = std::min(sizeof spare, bytes - done);
        std::memcpy(spare, a + done, n);
        std::memcpy(a + done, b + done, n);
        std::memcpy(b + done, spare, n);
    }
}

DWORD SwapRedBlue(DWORD c)
{
    return (c & 0xFF00) | ((c >> 16) & 0xFF) | ((c & 0xFF) << 16);
}

} // namespace

WORD DDIBitsPerPixel(DWORD format)
{
    static constexpr WORD kBits[] = {0, 1, 4, 8, 16, 24, 32, 4, 8};
    return format < std::size(kBits) ? kBits[format] : 0;
}

DWORD DDICompressionOf(DWORD format)
{
    return format == 7 ? BI_RLE4 : (format == 8 ? BI_RLE8 : BI_RGB);
}

// Guards the code that walks rows. Run-length data has no fixed rows and is refused, as are
// unknown formats and negative measures. The products are 64-bit so that large measures cannot
// wrap and pass.
bool DDIRowsFit(const KMSurface& s)
{
    const WORD bitsPerPixel = DDIBitsPerPixel(s.format);
    if (bitsPerPixel == 0 || DDICompressionOf(s.format) != BI_RGB || s.width < 0 || s.height < 0 || s.stride < 0)
        return false;
    const auto stride = static_cast<uint64_t>(s.stride);
    const uint64_t rowBytes = (static_cast<uint64_t>(s.width) * bitsPerPixel + 7) / 8;
    return rowBytes <= stride && stride * static_cast<uint64_t>(s.height) <= s.size;
}

void DDISwapSurfaceRB(KMSurface& s)
{
    if (s.swap == 0)
        return;
    s.swap = 0;
    if (s.format == kFormat24) {
        if (s.bits == nullptr || !DDIRowsFit(s))
            return;
        for (LONG y = 0; y < s.height; ++y) {
            BYTE* row = s.bits + size_t{static_cast<DWORD>(s.stride)} * y;
            for (LONG x = 0; x < s.width; ++x)
                std::swap(row[3 * x], row[3 * x + 2]);
        }
        return;
    }
    for (WORD i = 0; s.palette != nullptr && i < s.paletteCount; ++i)
        s.palette[i] = SwapRedBlue(s.palette[i]);
}

void DDIFlipSurfaceRows(KMSurface& s)
{
    if ((s.flags & kSurfaceTopDown) == 0 || s.bits == nullptr || !DDIRowsFit(s))
        return;
    const size_t stride = static_cast<DWORD>(s.stride);
    BYTE* top = s.bits;
    // With five rows, 0 and 4, then 1 and 3 change places and row 2 stays. The max keeps bottom at
    // top for height 0, so the loop does not run.
    BYTE* bottom = s.bits + stride * static_cast<size_t>(std::max<LONG>(s.height - 1, 0));
    for (; top < bottom; top += stride, bottom -= stride)
        SwapRows(top, bottom, stride);
    s.flags = static_cast<WORD>(s.flags & ~kSurfaceTopDown);
}

// The result points at the caller's surface or into converted, which must then live as long as the
// result is used.
KMSurface* DDINormalizeSurface(KMSurface* surface, std::unique_ptr<ConvertedSurface>& converted,
                               const ImageCodecHook* hook)
{
    if (surface == nullptr)
        return nullptr;
    if (DDIImageHookRecognise(hook, surface->bits))
        return surface;
    KMSurface* use = surface;
    if (surface->bits != nullptr && surface->format == kFormat16) {
        converted = From16(*surface);
        use = &converted->surface;
    } else if (surface->bits != nullptr && surface->format == kFormat32) {
        Narrow32(*surface);
    }
    // Must follow the conversion: a 16-bit or 32-bit surface would take the palette branch and
    // lose its swap mark with its pixels unchanged.
    DDISwapSurfaceRB(*use);
    DDIFlipSurfaceRows(*use);
    return use;
}

bool PrepareImage(KMSurface* source, const ImageCodecHook* hook, PreparedImage& out)
{
    out.surface = DDINormalizeSurface(source, out.converted, hook);
    if (out.surface == nullptr)
        return false;
    const KMSurface& s = *out.surface;
    // Header and colour table share one block: 256 entries give 40 + 1024 = 1064 bytes.
    out.header.assign(sizeof(BITMAPINFOHEADER) + 4 * size_t{s.paletteCount}, 0);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = s.width;
    h.biHeight = s.height;
    h.biPlanes = 1;
    h.biBitCount = DDIBitsPerPixel(s.format);
    h.biCompression = DDICompressionOf(s.format);
    h.biSizeImage = s.size;
    h.biClrUsed = s.paletteCount;
    h.biClrImportant = s.paletteCount;
    std::memcpy(out.header.data(), &h, sizeof h);
    if (s.paletteCount != 0)
        std::memcpy(out.header.data() + sizeof h, s.palette, 4 * size_t{s.paletteCount});
    // The pixels are not copied; they belong to the source or to out.converted.
    out.bits = s.bits; // normalising left the rows bottom-up
    return true;
}

} // namespace ddi::draw
