/*
 * Checks a font block once, in Open, so that later lookups can read it without bounds checks. The
 * view copies the header but only points at the block, which must outlive it unchanged.
 */
#include "render/text/ext_font.h"

#include <cstring>

namespace qx::render {
namespace {

// Copies the entry, since the 30-byte header leaves the table unaligned. The index must be below
// wGlyphs.
RBFONTGLYPH EntryAt(const BYTE* base, DWORD index)
{
    RBFONTGLYPH entry;
    std::memcpy(&entry, base + sizeof(RBFONTINFO) + sizeof(RBFONTGLYPH) * index, sizeof entry);
    return entry;
}

} // namespace

std::optional<RBFontView> RBFontView::Open(const void* block)
{
    if (block == nullptr)
        return std::nullopt;
    DWORD size = 0;
    std::memcpy(&size, block, sizeof size);
    if (size < sizeof(RBFONTINFO))
        return std::nullopt;
    RBFontView view;
    view.base_ = static_cast<const BYTE*>(block);
    std::memcpy(&view.info_, block, sizeof view.info_);
    const RBFONTINFO& info = view.info_;
    // Worked out in 64 bits so that large counts and offsets cannot wrap past the checks.
    const uint64_t table = sizeof(RBFONTINFO) + uint64_t{sizeof(RBFONTGLYPH)} * info.wGlyphs;
    if (info.dwSize < table || info.wFirstChar > info.wLastChar)
        return std::nullopt;
    for (DWORD i = 0; i < info.wGlyphs; ++i) {
        const RBFONTGLYPH g = EntryAt(view.base_, i);
        const uint64_t bytes = uint64_t{RBGlyphRowBytes(g.wWidth)} * g.wHeight;
        // Codes must rise strictly, so duplicates are refused too; the binary search in Glyph
        // depends on it.
        if (g.wWidth > kRBMaxGlyphExtent || g.wHeight > kRBMaxGlyphExtent || g.dwBits < table ||
            g.dwBits + bytes > info.dwSize || (i > 0 && EntryAt(view.base_, i - 1).wCode >= g.wCode))
            return std::nullopt;
    }
    return view;
}

std::optional<RBFONTGLYPH> RBFontView::Glyph(WORD code) const
{
    // The code, if present, lies in low..high − 1.
    DWORD low = 0, high = info_.wGlyphs;
    while (low < high) {
        const DWORD middle = (low + high) / 2;
        const RBFONTGLYPH entry = EntryAt(base_, middle);
        if (entry.wCode == code)
            return entry;
        if (entry.wCode < code)
            low = middle + 1;
        else
            high = middle;
    }
    return std::nullopt;
}

} // namespace qx::render
