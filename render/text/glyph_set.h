#pragma once
// The glyph set of a page buffer: glyph bitmaps collected for the text of a page and written
// as glyph-set records, which the glyph ops of the bands name by their set's id and the
// glyph's number 1..255.
#include <array>

#include "render/rpl_format.h"

class CSMemBlock;

namespace qx::render {

class RenderBuffer;

class RBGlyphSet {
public:
    static constexpr WORD kMaxGlyphs = 255;

    explicit RBGlyphSet(RenderBuffer& buffer) : buffer_(buffer) {}
    ~RBGlyphSet() { FreeGlyphs(); }
    RBGlyphSet(const RBGlyphSet&) = delete;
    RBGlyphSet& operator=(const RBGlyphSet&) = delete;

    // Takes over `block` (general memory holding `bits`, 1-bit rows padded to 32 bits). The
    // glyph's number in the set named by Id(), or 0 when the glyph alone would not fit in a
    // record (its block is then freed and the caller draws it another way).
    BYTE Add(CSMemBlock* block, const BYTE* bits, WORD width, WORD height);
    // Writes the pending record; stops at the first write that fails.
    void Flush();
    // Frees the glyphs; the next glyph opens a new set with a new id.
    void Reset();
    // Flushes pending glyphs unless the job holds an error, then resets.
    void Close();

    DWORD Id() const { return id_; }
    WORD Count() const { return count_; }

    static DWORD GlyphBytes(WORD width, WORD height) { return (width + 31u) / 32u * 4u * height; }

private:
    struct Glyph {
        WORD height;
        WORD width;
        CSMemBlock* block;
        const BYTE* bits;
    };

    void FreeGlyphs();
    DWORD Limit() const;

    RenderBuffer& buffer_;
    DWORD bytes_ = sizeof(RPLGlyphSetHeader);
    DWORD id_ = 0;
    WORD count_ = 0;
    std::array<WORD, kMaxGlyphs + 1> offsets_{};
    std::array<Glyph, kMaxGlyphs> glyphs_{};
};

} // namespace qx::render
