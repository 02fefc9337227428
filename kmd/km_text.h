#pragma once
// Text output: device text for fonts the printer holds, rendered strips for everything else.
#include "kmd/km_pdev.h"
#include "platform/gdi/driver_interface.h"

// The arguments of DrvTextOut.
struct KMTextCall {
    SURFOBJ* target;
    STROBJ* string;
    FONTOBJ* font;
    CLIPOBJ* clip;
    RECTL* extraRects;
    RECTL* opaqueRect;
    BRUSHOBJ* foreground;
    BRUSHOBJ* opaque;
    POINTL* origin;
    MIX mix;
};

// 1 when the string goes out as device text.
int KMIsDeviceFont(KMPDEV* pdev, const KMTextCall& call);

// The back end's answer to KM_QUERYFONT for the font's family; 0 when not asked.
BOOL KMQueryDeviceFont(KMPDEV* pdev, const IFIMETRICS* metrics);

BOOL KMTextOutDevice(KMPDEV* pdev, const KMTextCall& call);
BOOL KMTextOutGlyphs(KMPDEV* pdev, const KMTextCall& call);

// Glyph-count characters of the string's text and a NUL; zeros without text.
void KMCopyString(const STROBJ* string, WCHAR* destination);

// One origin (a POINTL) per glyph, from the string's positions or by enumerating it; the
// destination need not be aligned.
void KMGetGlyphPositions(STROBJ* string, void* destination);

// result = a ∩ b and 1; all zeros and 0 when that has no area. `result` may be `a`.
int KMIntersectRect(RECTL* result, const RECTL* a, const RECTL* b);

// The family name of the font's metrics.
const WCHAR* KMFamilyName(const IFIMETRICS* metrics);
