/*
 * Sends a bitmap as a head, with its palette or 16-bit layout, followed by the raw bits in pieces.
 * KMSendSurface checks the surface and reads the palette before it writes anything, since the head
 * announces the entries and pieces that go with it. The head is assembled in one zeroed buffer,
 * while the bits are written from the surface's own memory.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "kmd/km_senders.h"
#include "kmd/km_writer.h"

namespace {

constexpr ULONG kLayout555 = 1;
constexpr ULONG kLayoutBlueFirst = 4;
constexpr ULONG kLayoutGreen6 = 3;
constexpr ULONG kLayoutRedFirst = 2;
constexpr DWORD kMinPaletteEntries = 2;

bool SourceIsIndexed(const XLATEOBJ* xlate)
{
    return (xlate->iSrcType & PAL_INDEXED) != 0;
}

ULONG PaletteCount(XLATEOBJ* xlate)
{
    if (xlate == nullptr)
        return 0;
    // With a zero count and a null buffer XLATEOBJ_cGetPalette copies nothing and returns the
    // number of entries.
    return SourceIsIndexed(xlate) ? XLATEOBJ_cGetPalette(xlate, XO_SRCPALETTE, 0, nullptr) : xlate->cEntries;
}

// The whole palette into the head after its fields; false when fewer entries came.
bool ReadPalette(XLATEOBJ* xlate, ULONG count, BYTE* target)
{
    const size_t bytes = size_t{count} * sizeof(ULONG);
    if (!SourceIsIndexed(xlate)) {
        if (xlate->pulXlate == nullptr)
            return false;
        std::memcpy(target, xlate->pulXlate, bytes);
        return true;
    }
    std::unique_ptr<ULONG[]> entries(new (std::nothrow) ULONG[count]);
    if (!entries || XLATEOBJ_cGetPalette(xlate, XO_SRCPALETTE, count, entries.get()) < count)
        return false;
    std::memcpy(target, entries.get(), bytes);
    return true;
}

bool IsBlueOrRed(ULONG colour)
{
    // Full intensity at either end of the colour passes, so the test holds whichever of the two
    // the probed bits map to.
    return colour == 0xFF || colour == 0xFF0000;
}

// Which 16-bit pixel layout the translation describes: where the low five bits go tells
// blue from red, the middle bits five or six green bits.
WORD Layout16(XLATEOBJ* xlate)
{
    if (xlate == nullptr)
        return kLayout555;
    // The probes run in order and the first that fails picks the layout. With six green bits,
    // 0x03E0 sets only the lower five and comes out below full green, which gives kLayoutGreen6.
    if (!IsBlueOrRed(XLATEOBJ_iXlate(xlate, 0x001F)))
        return kLayoutBlueFirst;
    if (XLATEOBJ_iXlate(xlate, 0x03E0) != 0xFF00)
        return kLayoutGreen6;
    if (!IsBlueOrRed(XLATEOBJ_iXlate(xlate, 0x7C00)))
        return kLayoutRedFirst;
    return kLayout555;
}

KM_SURFACE_PACKET HeadOf(const SURFOBJ* surface, ULONG paletteCount)
{
    KM_SURFACE_PACKET head{};
    head.dwType = KM_SURFACE;
    head.cx = surface->sizlBitmap.cx;
    head.cy = surface->sizlBitmap.cy;
    head.cjBits = surface->cjBits;
    // lDelta is negative for a bottom-up bitmap and only its size is sent. It is widened first
    // because the lowest 32-bit value has no positive 32-bit counterpart.
    head.cjStride = static_cast<DWORD>(std::abs(static_cast<int64_t>(surface->lDelta)));
    head.iUniq = surface->iUniq;
    head.iBitmapFormat = surface->iBitmapFormat;
    head.fjBitmap = surface->fjBitmap;
    head.cPalette = static_cast<WORD>(paletteCount);
    // Rounded up to match the loop in SendBits: 600 KB makes 3 pieces, an empty surface none.
    head.cPieces = (surface->cjBits + kKMBulkPieceSize - 1) / kKMBulkPieceSize;
    return head;
}

// The bits follow the head as raw pieces of at most 256 KB, straight from the surface's
// buffer.
int32_t SendBits(KMPDEV* pdev, const SURFOBJ* surface)
{
    auto* bits = static_cast<BYTE*>(surface->pvBits);
    for (DWORD sent = 0; sent < surface->cjBits;) {
        const DWORD piece = std::min(surface->cjBits - sent, kKMBulkPieceSize);
        if (const int32_t status = KMWritePacket(pdev, bits + sent, piece, 1, FALSE))
            return status;
        sent += piece;
    }
    return 0;
}

} // namespace

int32_t KMSendSurface(KMPDEV* pdev, SURFOBJ* surface, XLATEOBJ* xlate, DWORD remaining)
{
    if (surface == nullptr || (surface->cjBits != 0 && surface->pvBits == nullptr))
        return KMReportError(pdev, kKMMissingObject);
    const ULONG paletteCount = PaletteCount(xlate);
    // cPalette is a WORD, so a larger count could not be announced.
    if (paletteCount > UINT16_MAX)
        return KMReportError(pdev, kKMMissingObject);
    // Room for two entries is kept even without a palette: counts of 0, 1 and 2 all add 8 bytes,
    // 256 adds 1024.
    const size_t headSize =
        sizeof(KM_SURFACE_PACKET) + sizeof(ULONG) * std::max<size_t>(paletteCount, kMinPaletteEntries);
    std::unique_ptr<BYTE[]> head(new (std::nothrow) BYTE[headSize]());
    if (!head)
        return KMReportError(pdev, kKMNoMemory);
    KM_SURFACE_PACKET fields = HeadOf(surface, paletteCount);
    if (paletteCount > 0 && !ReadPalette(xlate, paletteCount, head.get() + sizeof fields))
        return KMReportError(pdev, kKMMissingObject);
    if (paletteCount == 0 && surface->iBitmapFormat == BMF_16BPP)
        fields.wLayout16 = Layout16(xlate);
    std::memcpy(head.get(), &fields, sizeof fields);
    if (const int32_t status = KMWritePacket(pdev, head.get(), static_cast<DWORD>(headSize), remaining, FALSE))
        return status;
    return SendBits(pdev, surface);
}
