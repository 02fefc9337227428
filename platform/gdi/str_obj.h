#pragma once
// Strings of positioned glyphs, and the engine's rendering of them into a surface.
#include "platform/gdi/brush_obj.h"
#include "platform/gdi/clip_obj.h"
#include "platform/gdi/font_obj.h"
#include "platform/gdi/path_obj.h"
#include "platform/gdi/surface_obj.h"

// A glyph as a 1-bit image: rows of sizlBitmap.cx bits padded to whole bytes, set bits
// inked. ptlOrigin is the image's top left relative to the glyph's position.
struct GLYPHBITS {
    POINTL ptlOrigin;
    SIZEL sizlBitmap;
    BYTE aj[1];
};

union GLYPHDEF {
    GLYPHBITS* pgb;
    PATHOBJ* ppo;
};

struct GLYPHPOS {
    HGLYPH hg;
    GLYPHDEF* pgdf;
    // The glyph's position (its origin on the baseline) in device coordinates.
    POINTL ptl;
};

struct STROBJ {
    ULONG cGlyphs;
    FLONG flAccel;
    ULONG ulCharInc;
    // The string's bounding box: its background box and every glyph's ink.
    RECTL rclBkGround;
    // Every glyph's position, or null when they come only through STROBJ_bEnum.
    GLYPHPOS* pgp;
    // The string's Unicode text, one character per glyph, or null.
    LPWSTR pwszOrg;
};

// flAccel
inline constexpr FLONG SO_FLAG_DEFAULT_PLACEMENT = 0x0001;
inline constexpr FLONG SO_HORIZONTAL = 0x0002;
inline constexpr FLONG SO_REVERSED = 0x0008;
inline constexpr FLONG SO_GLYPHINDEX_TEXTOUT = 0x0100;
inline constexpr FLONG SO_ESC_NOT_ORIENT = 0x0200;

extern "C" {
void STROBJ_vEnumStart(STROBJ* pstro);
// The next batch of glyphs (*pc of them at *ppgpos, glyph bits included); TRUE while more
// batches follow.
BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos);
// Draws the string into a bitmap surface: the opaque rectangle in the opaque brush's
// colour, then the glyphs and the extra rectangles (a list ended by an all-zero one) in
// the foreground brush's colour with the mix's foreground ROP2, all within the clip.
BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
}
