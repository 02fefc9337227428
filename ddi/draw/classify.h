#pragma once
// Colour classification of primitives, images and text for the page-scan map, and the page
// palette of the 8-bit palettised colour plane.
#include "ddi/ddi_page.h"
#include "ddi/draw/objects.h"
#include "inc/page_scan.h"
#include "platform/win/dib.h"
#include "render/rpl_format.h"

namespace ddi::draw {

// PSIAREA class slots.
inline constexpr int kAreaBlack = 0;
inline constexpr int kAreaColour = 1;
inline constexpr int kAreaGrey = 2;
inline constexpr int kAreaValid = 3;
inline constexpr int kAreaSolidBlack = 4;
inline constexpr int kAreaNonCopy = 5;

inline constexpr DWORD kPaletteIndex = 0x11000000;
inline constexpr DWORD kPaletteFull = 0xFFFFFFFF;

void DDITestGrey(DWORD colour, PSIAREA& area);

// The colour's palette result, entered when missing.
DWORD DDIColorToPhysical(DeviceContext* dc, DWORD colour);
// Whether the page palette takes new colours now: the palette-collection flag, not the plane
// format, which a page set up again after marking may still change to the palettised one.
bool CollectsPalette(const DeviceContext* dc);
// The colour's palette result without adding it; a colour the palette misses gets its nearest
// entry.
DWORD DDIColorPlaneIndex(DeviceContext* dc, DWORD colour);

// Registers the primitive (no area) or fills `area` with what the map holds under it.
WORD DDIClassifyOutput(DDIPage* page, DeviceContext* dc, WORD style, WORD count, const KVPOINT* points,
                       const DDIPen* pen, const DDIBrush* brush, const DRAWMODE* drawMode, const KVRECT* clip,
                       const WORD* counts, PSIAREA* area);

struct ImageCall {
    SHORT destX, destY, destWidth, destHeight;
    WORD srcX, srcY, srcWidth, srcHeight;
    const void* bits;
    const BITMAPINFO* info;
    DWORD rop3;
    DDIBrush* brush;
    DRAWMODE* drawMode;
    const KVRECT* clip;
    INT get;
    INT* translate;
    LONG flag; // 1 glyph bitmaps of the text path
};

// Returns the source height.
WORD DDIClassifyImage(DDIPage* page, DeviceContext* dc, const ImageCall& image, PSIAREA* area);

// Whether a ternary operation only copies (never combines with the page).
bool DDIRop3Copies(DWORD rop3);
bool DDIRop2Copies(WORD rop2);

} // namespace ddi::draw
