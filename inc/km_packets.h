/*
 * Defines the wire layout of the records that carry drawing, document, page and banding commands,
 * together with the type bits that tell them apart. A drawing packet has a fixed size and holds
 * only flags for its clip, path, line attributes, source or mask; the clip, path, line-attribute
 * and surface data have record types of their own. Chunk heads carry counts that tell how much
 * variable data follows. Both ends overlay these structs on raw bytes, so the order, width and
 * packing of the fields are the protocol itself, and the assertions at the end pin them.
 */
#pragma once
// The KM packet stream from the driver entry to the graphics back end. Every write of the
// stream starts with a type word; bit 31 of a write's first word completes its group, bit
// 20 on the completing write cancels the group, bit 7 marks a bulk header whose data
// follows in raw pieces. All records are packed and little-endian.
#include <cstddef>

#include "platform/win/types.h"

// Each type is a single bit, so a type can share its word with the completion and cancel bits. A
// new type needs a bit that is free here and in the flags below.
inline constexpr DWORD KM_BITBLT = 0x1;
inline constexpr DWORD KM_STROKEANDFILLPATH = 0x2;
inline constexpr DWORD KM_STROKEPATH = 0x4;
inline constexpr DWORD KM_FILLPATH = 0x8;
inline constexpr DWORD KM_CLIP = 0x10;
inline constexpr DWORD KM_PATHDATA = 0x20;
inline constexpr DWORD KM_SURFACE = 0x80;
inline constexpr DWORD KM_LINEATTRS = 0x100;
inline constexpr DWORD KM_REALIZEBRUSH = 0x200;
inline constexpr DWORD KM_STRETCHBLT = 0x400;
inline constexpr DWORD KM_PAINT = 0x800;
inline constexpr DWORD KM_LINETO = 0x1000;
inline constexpr DWORD KM_COPYBITS = 0x2000;
inline constexpr DWORD KM_STARTDOC = 0x4000;
inline constexpr DWORD KM_STARTPAGE = 0x8000;
inline constexpr DWORD KM_STARTBANDING = 0x10000;
inline constexpr DWORD KM_NEXTBAND = 0x20000;
inline constexpr DWORD KM_ERROR = 0x40000;
inline constexpr DWORD KM_CANCELGROUP = 0x100000;
inline constexpr DWORD KM_TEXTOUT = 0x200000;
inline constexpr DWORD KM_QUERYFONT = 0x400000;
inline constexpr DWORD KM_BANDINGMODE = 0x800000;

// Must be masked off before a word is compared with a type: a KM_LINETO that completes its group
// reads 0x80001000, not 0x1000.
inline constexpr DWORD kKMGroupComplete = 0x80000000;
// The same bit as KM_SURFACE, so a surface header is recognised as a bulk header by its type
// alone. Another record using this bit would be taken for one with raw pieces behind it.
inline constexpr DWORD kKMBulkHeader = 0x80;
inline constexpr DWORD kKMErrorMarker = 0x19283746;
inline constexpr DWORD kKMPacketBufferSize = 4096;
// 262,144 bytes. Bits of 600,000 bytes, for example, make three pieces: two full ones and a last
// one of 75,712.
inline constexpr DWORD kKMBulkPieceSize = 0x40000;
inline constexpr DWORD kKMClipBatch = 20;
// One less than the 32 characters of szFamily, which leaves room for the terminating NUL.
inline constexpr DWORD kKMQueryFontNameMax = 31;

// Brush kinds of the drawing packets.
inline constexpr DWORD kKMBrushNone = 0;
inline constexpr DWORD kKMBrushSolid = 1;
inline constexpr DWORD kKMBrushRealized = 4;

// KM_TEXTOUT kinds.
inline constexpr DWORD kKMTextBitmap = 0;
inline constexpr DWORD kKMTextDevice = 1;

#pragma pack(push, 1)

// Optional rectangles and points keep their place even when the flag in front of them is 0, so the
// packet is 88 bytes whatever it uses. Test the flag before reading the field after it.
struct KM_BITBLT_PACKET {
    DWORD dwType;
    DWORD bSource;
    DWORD bMask;
    DWORD bClip;
    DWORD bTarget;
    RECTL rclTarget;
    DWORD bSourceOrigin;
    POINTL ptlSource;
    DWORD bMaskOrigin;
    POINTL ptlMask;
    // Selects how dwBrushValue is to be read, so the two must be set together.
    DWORD dwBrushKind;
    DWORD dwBrushValue;
    DWORD bBrushOrigin;
    POINTL ptlBrush;
    DWORD rop4;
    DWORD dwReserved;
};

struct KM_STRETCHBLT_PACKET {
    DWORD dwType;
    DWORD bSource;
    DWORD bMask;
    DWORD bClip;
    DWORD bColorAdjustment;
    // Twelve words held inline, 24 bytes, which puts bHalftoneOrigin at 20 + 24 = 44.
    WORD colorAdjustment[12];
    DWORD bHalftoneOrigin;
    POINTL ptlHalftone;
    DWORD bTarget;
    RECTL rclTarget;
    DWORD bSourceRect;
    RECTL rclSource;
    DWORD bMaskOrigin;
    POINTL ptlMask;
    DWORD iMode;
};

struct KM_COPYBITS_PACKET {
    DWORD dwType;
    DWORD bClip;
    DWORD bTarget;
    RECTL rclTarget;
    DWORD bSourceOrigin;
    POINTL ptlSource;
};

struct KM_FILLPATH_PACKET {
    DWORD dwType;
    DWORD bPath;
    DWORD bClip;
    DWORD dwBrushKind;
    DWORD dwBrushValue;
    DWORD bBrushOrigin;
    POINTL ptlBrush;
    DWORD mix;
    DWORD flOptions;
};

struct KM_STROKEPATH_PACKET {
    DWORD dwType;
    DWORD bPath;
    DWORD bClip;
    DWORD dwBrushKind;
    DWORD dwBrushValue;
    DWORD bBrushOrigin;
    POINTL ptlBrush;
    DWORD bLineAttrs;
    DWORD mix;
};

// Stroke and fill each have a brush kind and value, but the packet has room for one brush origin
// only.
struct KM_STROKEANDFILLPATH_PACKET {
    DWORD dwType;
    DWORD bPath;
    DWORD bClip;
    DWORD dwStrokeBrushKind;
    DWORD dwStrokeBrushValue;
    DWORD bLineAttrs;
    DWORD dwFillBrushKind;
    DWORD dwFillBrushValue;
    DWORD bBrushOrigin;
    POINTL ptlBrush;
    DWORD mixFill;
    DWORD flOptions;
};

struct KM_LINETO_PACKET {
    DWORD dwType;
    DWORD bClip;
    DWORD dwBrushKind;
    DWORD dwBrushValue;
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
    DWORD bBounds;
    RECTL rclBounds;
    DWORD mix;
};

struct KM_PAINT_PACKET {
    DWORD dwType;
    DWORD bClip;
    DWORD dwBrushKind;
    DWORD dwBrushValue;
    DWORD bBrushOrigin;
    POINTL ptlBrush;
    DWORD mix;
};

struct KM_REALIZEBRUSH_PACKET {
    DWORD dwType;
    // The standard GDI hatch styles are numbered 0 to 5, which is why 6 is the first value free to
    // mean a pattern.
    DWORD iHatch; // 6 or more: a pattern brush
    DWORD crColor0;
    DWORD crColor1;
    DWORD bMask;
};

struct KM_STARTDOC_PACKET {
    DWORD dwType;
    // Held by value, so the settings cross without a pointer. With the type word before it,
    // dwResetFlag lands at 4 + 1508 = 1512.
    BYTE abDevmode[1508];
    DWORD dwResetFlag; // 8: the job continues with new settings
};

struct KM_ERROR_PACKET {
    DWORD dwType;
    LONG lError;
    DWORD dwMarker;
};

struct KM_QUERYFONT_PACKET {
    DWORD dwType;
    WCHAR szFamily[32];
};

// Head of a KM_CLIP chunk; n rectangles follow.
struct KM_CLIP_PACKET {
    DWORD dwType;
    DWORD iUniq;
    // This single byte leaves the fields after it unaligned: cjSize sits at 9 and the head is 17
    // bytes. With default packing it would be 20, and the rectangles would be read from the wrong
    // place.
    BYTE fjOptions;
    DWORD cjSize;
    DWORD cRects;
};

// Head of a KM_PATHDATA chunk; clip-line records follow.
struct KM_PATHDATA_PACKET {
    DWORD dwType;
    DWORD cRecords;
    DWORD cjSize;
};

// Head of a KM_LINEATTRS chunk; max(cstyle, 1) style entries follow.
struct KM_LINEATTRS_PACKET {
    DWORD dwType;
    DWORD fl;
    // May be 0 while one style entry still follows, so stepping over the chunk by cstyle alone
    // would stop one entry short.
    DWORD cstyle;
    DWORD elStyleState;
};

// Head of a KM_SURFACE bulk header; max(n, 2) palette entries follow, then K raw pieces.
struct KM_SURFACE_PACKET {
    DWORD dwType;
    LONG cx;
    LONG cy;
    DWORD cjBits;
    DWORD cjStride;
    DWORD iUniq;
    DWORD iBitmapFormat;
    WORD wLayout16;
    WORD fjBitmap;
    DWORD dwSwap;
    // With 0 or 1 here two palette entries still follow, so the header's length must be worked out
    // from max(cPalette, 2). This lone word also puts cPieces at 38, where default packing would
    // move it to 40.
    WORD cPalette;
    DWORD cPieces;
};

struct KM_TEXTOUT_PACKET {
    DWORD dwType;
    DWORD cjSize;
    DWORD dwKind;
    DWORD bClip;
    DWORD bOpaque;
    RECTL rclText;
    RECTL rclOpaque;
    LONG fwdUnitsPerEm;
    DWORD jWinCharSet;
    DWORD jWinPitchAndFamily;
    DWORD fsSelection;
    FLOAT xform[6];
    DWORD cGlyphs;
    DWORD flAccel;
    DWORD crForeground;
    DWORD crOpaque;
    DWORD mix;
    DWORD flSimItalic;
    DWORD flSimBold;
    DWORD dwSequence;
    DWORD dwReserved;
    // These last three are 32-bit words, too narrow for a pointer in a 64-bit process.
    DWORD dpFamilyName;
    DWORD dpString;
    DWORD dpGlyphPositions;
};

#pragma pack(pop)


// A field added, widened or moved stops the build here instead of shifting what the other end
// reads. Change these numbers only when both ends change together.
static_assert(sizeof(KM_BITBLT_PACKET) == 88);
static_assert(offsetof(KM_BITBLT_PACKET, rclTarget) == 20 && offsetof(KM_BITBLT_PACKET, dwBrushKind) == 60);
static_assert(offsetof(KM_BITBLT_PACKET, rop4) == 80);
static_assert(sizeof(KM_STRETCHBLT_PACKET) == 112);
static_assert(offsetof(KM_STRETCHBLT_PACKET, bHalftoneOrigin) == 44 && offsetof(KM_STRETCHBLT_PACKET, rclTarget) == 60);
static_assert(offsetof(KM_STRETCHBLT_PACKET, rclSource) == 80 && offsetof(KM_STRETCHBLT_PACKET, iMode) == 108);
static_assert(sizeof(KM_COPYBITS_PACKET) == 40 && offsetof(KM_COPYBITS_PACKET, ptlSource) == 32);
static_assert(sizeof(KM_FILLPATH_PACKET) == 40 && offsetof(KM_FILLPATH_PACKET, mix) == 32);
static_assert(sizeof(KM_STROKEPATH_PACKET) == 40 && offsetof(KM_STROKEPATH_PACKET, bLineAttrs) == 32);
static_assert(sizeof(KM_STROKEANDFILLPATH_PACKET) == 52);
static_assert(offsetof(KM_STROKEANDFILLPATH_PACKET, ptlBrush) == 36 && offsetof(KM_STROKEANDFILLPATH_PACKET, flOptions) == 48);
static_assert(sizeof(KM_LINETO_PACKET) == 56 && offsetof(KM_LINETO_PACKET, rclBounds) == 36);
static_assert(sizeof(KM_PAINT_PACKET) == 32 && offsetof(KM_PAINT_PACKET, mix) == 28);
static_assert(sizeof(KM_REALIZEBRUSH_PACKET) == 20);
static_assert(sizeof(KM_STARTDOC_PACKET) == 1516 && offsetof(KM_STARTDOC_PACKET, dwResetFlag) == 1512);
static_assert(sizeof(KM_ERROR_PACKET) == 12);
static_assert(sizeof(KM_QUERYFONT_PACKET) == 68);
static_assert(sizeof(KM_CLIP_PACKET) == 17 && offsetof(KM_CLIP_PACKET, cjSize) == 9);
static_assert(sizeof(KM_PATHDATA_PACKET) == 12);
static_assert(sizeof(KM_LINEATTRS_PACKET) == 16);
static_assert(sizeof(KM_SURFACE_PACKET) == 42 && offsetof(KM_SURFACE_PACKET, cjBits) == 12);
static_assert(offsetof(KM_SURFACE_PACKET, wLayout16) == 28 && offsetof(KM_SURFACE_PACKET, cPalette) == 36);
static_assert(offsetof(KM_SURFACE_PACKET, cPieces) == 38);
static_assert(sizeof(KM_TEXTOUT_PACKET) == 140 && offsetof(KM_TEXTOUT_PACKET, rclOpaque) == 36);
static_assert(offsetof(KM_TEXTOUT_PACKET, fwdUnitsPerEm) == 52 && offsetof(KM_TEXTOUT_PACKET, xform) == 68);
static_assert(offsetof(KM_TEXTOUT_PACKET, cGlyphs) == 92 && offsetof(KM_TEXTOUT_PACKET, dwSequence) == 120);
static_assert(offsetof(KM_TEXTOUT_PACKET, dpFamilyName) == 128 && offsetof(KM_TEXTOUT_PACKET, dpGlyphPositions) == 136);
