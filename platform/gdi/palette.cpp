// Palettes and colour translations.
#include "platform/gdi/palette.h"

#include "platform/win/last_error.h"

#include <algorithm>
#include <atomic>
#include <bit>

namespace qx::gdi {
namespace {

// Shared by all translations; the atomic increment gives two threads different numbers.
std::atomic<ULONG> nextPaletteUniq{1};

// The channel under `mask` scaled to 8 bits.
ULONG Channel(ULONG colour, ULONG mask)
{
    // An empty mask has to leave here: its trailing zero count is 32, too far to shift a ULONG.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int width = std::popcount(mask);
    const ULONG value = (colour & mask) >> shift;
    // Wide channels lose their low bits: a 10-bit value is shifted right by 2.
    if (width >= 8)
        return value >> (width - 8);
    const ULONG maximum = (1u << width) - 1;
    // Half the maximum is added to round to nearest. For 16 in a 5-bit channel, (16 * 255 + 15) /
    // 31 = 132, and the full 31 gives exactly 255.
    return (value * 255 + maximum / 2) / maximum;
}

} // namespace

// PAL_RGB has red in the low byte, so 0x123456 is packed as 0x563412.
ULONG PackColour(const PaletteSpec& palette, ULONG rgb)
{
    return palette.mode == PAL_RGB ? SwapRedBlue(rgb) : rgb;
}

// The base record starts zeroed, so flXlate, cEntries and pulXlate stay 0 or null unless a branch
// below sets them. It is registered under its XLATEOBJ address, the pointer Find is given.
Xlate::Xlate(const PaletteSpec& source, const PaletteSpec& destination)
    : XLATEOBJ{}, source_(source), destination_(destination), entry_(static_cast<XLATEOBJ*>(this), this)
{
    iUniq = nextPaletteUniq++;
    iSrcType = static_cast<USHORT>(source.mode);
    iDstType = static_cast<USHORT>(destination.mode);
    if (source.mode == PAL_INDEXED) {
        for (ULONG colour : source.colours)
            table_.push_back(PackColour(destination, colour));
        flXlate = XO_TABLE;
        cEntries = static_cast<ULONG>(table_.size());
        // Taken after the last push_back, since growth would move the storage. The table does not
        // change again, so the pointer holds for the object's lifetime.
        pulXlate = table_.data();
    } else if (source.mode == destination.mode && source.mode != PAL_BITFIELDS) {
        flXlate = XO_TRIVIAL;
    }
}

ULONG Xlate::SourceRgb(ULONG colour) const
{
    switch (source_.mode) {
    case PAL_INDEXED: return colour < source_.colours.size() ? source_.colours[colour] : 0;
    case PAL_BITFIELDS:
        return (Channel(colour, source_.redMask) << 16) | (Channel(colour, source_.greenMask) << 8) |
               Channel(colour, source_.blueMask);
    case PAL_RGB: return SwapRedBlue(colour & 0xFFFFFF);
    default: return colour & 0xFFFFFF;
    }
}

// Table entries are already packed for the destination, and an index past the table gives 0. Other
// modes pass through 0x00RRGGBB as the common form, so PAL_RGB 0x112233 becomes 0x332211 for
// PAL_BGR.
ULONG Xlate::Translate(ULONG colour) const
{
    if (source_.mode == PAL_INDEXED)
        return colour < table_.size() ? table_[colour] : 0;
    return PackColour(destination_, SourceRgb(colour));
}

} // namespace qx::gdi

using qx::gdi::Palette;
using qx::gdi::PaletteSpec;
using qx::gdi::Xlate;

namespace {

// Only an indexed palette needs colours, from 1 to 65536 of them; the other modes ignore the count
// and the pointer.
bool ValidPaletteRequest(ULONG iMode, ULONG cColors, const ULONG* pulColors)
{
    switch (iMode) {
    case PAL_INDEXED: return cColors > 0 && cColors <= 65536 && pulColors;
    case PAL_BITFIELDS:
    case PAL_RGB:
    case PAL_BGR: return true;
    default: return false;
    }
}

} // namespace

extern "C" HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                     FLONG flBlue)
{
    return qx::CatchToLastError<HPALETTE>(nullptr, [&]() -> HPALETTE {
        if (!ValidPaletteRequest(iMode, cColors, pulColors)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        PaletteSpec desc;
        desc.mode = iMode;
        if (iMode == PAL_INDEXED) {
            // Clears the top byte, so that stored colours keep the 0x00RRGGBB form.
            for (ULONG i = 0; i < cColors; ++i)
                desc.colours.push_back(pulColors[i] & 0xFFFFFF);
        } else if (iMode == PAL_BITFIELDS) {
            desc.redMask = flRed;
            desc.greenMask = flGreen;
            desc.blueMask = flBlue;
        }
        // The handle is the palette's own address, and the caller owns the palette until
        // EngDeletePalette.
        return (new Palette(std::move(desc)))->Handle();
    });
}

extern "C" BOOL EngDeletePalette(HPALETTE hpal)
{
    Palette* palette = Palette::Find(hpal);
    if (!palette) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The destructor also removes the registration, so deleting the same handle again straight
    // away ends in ERROR_INVALID_HANDLE.
    delete palette;
    return TRUE;
}

extern "C" ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor)
{
    const Xlate* xlate = Xlate::Find(pxlo);
    if (!xlate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // 0 would be a valid colour, so failure has a value of its own.
        return 0xFFFFFFFF;
    }
    return xlate->Translate(iColor);
}

extern "C" ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal)
{
    const Xlate* xlate = Xlate::Find(pxlo);
    if (!xlate || (iPal != XO_SRCPALETTE && iPal != XO_DESTPALETTE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const PaletteSpec& palette = iPal == XO_SRCPALETTE ? xlate->Source() : xlate->Destination();
    const auto& colours = palette.colours;
    // A null buffer asks for the size only. Otherwise at most cPal colours are copied: room for 2
    // of 3 returns 2. A palette without a colour list returns 0 and leaves the last error as it
    // was.
    if (!pPal)
        return static_cast<ULONG>(colours.size());
    const ULONG count = std::min<ULONG>(cPal, static_cast<ULONG>(colours.size()));
    std::copy_n(colours.begin(), count, pPal);
    return count;
}
