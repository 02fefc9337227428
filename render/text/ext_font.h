#pragma once
// The realized bitmap font that RBExtTextOut draws: a header, a glyph table sorted by code,
// and the glyphs' 1-bit rows, all in one block that holds no addresses (bits are found by
// their offset from the block's start).
#include <optional>

#include "render/rpl_format.h"

#pragma pack(push, 1)
struct RBFONTGLYPH {
    WORD wCode;    // character code; a two-byte font's codes may exceed 255
    SHORT sAdvance; // pen advance in font pixels, used without a widths array
    WORD wWidth;   // of the bitmap
    WORD wHeight;
    SHORT sOriginX; // bitmap's left from the character cell's left
    SHORT sOriginY; // bitmap's top from the cell's top
    DWORD dwBits;   // offset of the rows; each row padded to 32 bits, most significant bit first
};
static_assert(sizeof(RBFONTGLYPH) == 16);

struct RBFONTINFO {
    DWORD dwSize; // the whole block
    WORD wType;   // kRBFontTwoByte: every code is read as a byte pair
    BYTE bCharSet;
    BYTE bReserved;
    WORD wCellHeight;
    WORD wAscent; // baseline below the cell's top
    WORD wFirstChar;
    WORD wLastChar;
    SHORT sEscapement; // tenths of a degree, counterclockwise
    BYTE bUnderline;
    BYTE bStrikeOut;
    SHORT sUnderlinePosition; // top of the line, rows below the baseline
    WORD wUnderlineThickness;
    SHORT sStrikeOutPosition; // top of the line, rows above the baseline
    WORD wStrikeOutThickness;
    WORD wGlyphs; // RBFONTGLYPH entries following this header
};
static_assert(sizeof(RBFONTINFO) == 30);
static_assert(offsetof(RBFONTINFO, wCellHeight) == 8 && offsetof(RBFONTINFO, sEscapement) == 16);
static_assert(offsetof(RBFONTINFO, wGlyphs) == 28);
#pragma pack(pop)

inline constexpr WORD kRBFontTwoByte = 0x20;
// Glyphs are at most this many pixels across and down (and twice that once scaled).
inline constexpr WORD kRBMaxGlyphExtent = 4096;

namespace qx::render {

// A font block whose table and bits lie inside its stated size, its codes ascending and its
// glyphs no larger than kRBMaxGlyphExtent.
class RBFontView {
public:
    // Nothing for a block that is not whole.
    static std::optional<RBFontView> Open(const void* block);

    const RBFONTINFO& Info() const { return info_; }
    const void* Block() const { return base_; }
    // The glyph of `code`, or nothing.
    std::optional<RBFONTGLYPH> Glyph(WORD code) const;
    const BYTE* Bits(const RBFONTGLYPH& glyph) const { return base_ + glyph.dwBits; }

private:
    const BYTE* base_ = nullptr;
    RBFONTINFO info_{};
};

// Bytes of one glyph row.
inline DWORD RBGlyphRowBytes(DWORD width)
{
    return (width + 31) / 32 * 4;
}

} // namespace qx::render
