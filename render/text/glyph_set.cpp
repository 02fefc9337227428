/*
 * Collects glyph bitmaps in memory and writes them to the render buffer as one record per set. The
 * first glyph of a set draws its id, so ops can name the set before its record exists. When a
 * glyph finds the set full, the pending record is written, the blocks are freed and numbering
 * restarts at 1; callers therefore read the id after adding. Flushing keeps the glyphs, so a reset
 * has to follow before more are added.
 */
#include "render/text/glyph_set.h"

#include "render/buffer/render_buffer.h"
#include "render/memory/rb_services.h"
#include "render/rb_status.h"

namespace qx::render {

namespace {

struct GlyphHeader {
    WORD height;
    WORD width;
};
// The struct is copied raw into the record, so padding would shift the rows behind it.
static_assert(sizeof(GlyphHeader) == 4);

} // namespace

DWORD RBGlyphSet::Limit() const
{
    return buffer_.OpBudget();
}

BYTE RBGlyphSet::Add(CSMemBlock* block, const BYTE* bits, WORD width, WORD height)
{
    const DWORD bytes = GlyphBytes(width, height);
    // A glyph that cannot share a record with any other would make a record the list store
    // refuses; it is not taken.
    if (sizeof(RPLGlyphSetHeader) + sizeof(WORD) + sizeof(GlyphHeader) + bytes > Limit()) {
        RBFree(buffer_.Dc(), &block, kMemGeneral);
        return 0;
    }
    if (count_ == kMaxGlyphs || bytes_ + bytes > Limit()) {
        Flush();
        Reset();
    }
    if (id_ == 0)
        id_ = buffer_.NextId();
    // Offsets count bitmap bytes only, without the glyph headers: two 8-byte glyphs get 0 and 8.
    if (count_ + 1 < kMaxGlyphs)
        offsets_[count_ + 1] = static_cast<WORD>(offsets_[count_] + bytes);
    glyphs_[count_] = {height, width, block, bits};
    bytes_ += bytes + sizeof(GlyphHeader);
    return static_cast<BYTE>(++count_);
}

void RBGlyphSet::Flush()
{
    if (count_ == 0)
        return;
    RPLGlyphSetHeader header{};
    header.hdr.dwId = id_;
    header.hdr.wType = kRPLGlyphSet;
    header.hdr.wBand = buffer_.BandCount();
    // The running total already holds the record header and glyph headers; only the offsets are
    // added here.
    header.hdr.dwLength = bytes_ + sizeof(WORD) * count_;
    header.wGlyphs = count_;
    if (!buffer_.PutRecord(true, &header, sizeof header) ||
        !buffer_.PutRecord(false, offsets_.data(), static_cast<WORD>(sizeof(WORD) * count_)))
        return;
    for (WORD i = 0; i < count_; ++i) {
        const Glyph& glyph = glyphs_[i];
        const GlyphHeader glyphHeader{glyph.height, glyph.width};
        if (!buffer_.PutRecord(false, &glyphHeader, sizeof glyphHeader) ||
            !buffer_.PutRecord(false, glyph.bits, static_cast<WORD>(GlyphBytes(glyph.width, glyph.height))))
            return;
    }
}

void RBGlyphSet::FreeGlyphs()
{
    for (WORD i = 0; i < count_; ++i)
        RBFree(buffer_.Dc(), &glyphs_[i].block, kMemGeneral);
}

void RBGlyphSet::Reset()
{
    FreeGlyphs();
    bytes_ = sizeof(RPLGlyphSetHeader);
    id_ = 0;
    // A zero count also keeps the destructor from freeing the same blocks again.
    count_ = 0;
    offsets_ = {};
    glyphs_ = {};
}

void RBGlyphSet::Close()
{
    if (count_ != 0 && !RBFailed(buffer_.Dc()))
        Flush();
    Reset();
}

} // namespace qx::render
