/*
 * Loads glyph outlines through FreeType, renders them to one-bit bitmaps on request and keeps both
 * for reuse. A lookup that misses loads the glyph into the face's slot and stores its
 * measurements; the bitmap is added when a caller first asks for it. The slot is shared state that
 * each load overwrites, so rendering must directly follow the load of the same key.
 */
#include "platform/window/glyph_cache.h"

#include <cstring>
#include <functional>

#include FT_OUTLINE_H

namespace qx::window {
namespace {

// Per glyph beyond its bits: the map node and the record.
constexpr size_t kEntryOverhead = sizeof(Glyph) + sizeof(GlyphKey) + 4 * sizeof(void*);
constexpr size_t kCacheBytes = size_t{8} << 20;

// The shifts of the running seed make the order of the values count, so swapping `xy` and `yx`
// normally changes the hash.
void Mix(size_t& seed, size_t value)
{
    seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}

// Loads the glyph into the face's slot under the key's size and transform.
bool LoadSlot(const GlyphKey& key)
{
    // A width of 0 means the same as the height, and at 72 dpi one point is one pixel, so
    // `charSize` is in 1/64 pixel.
    if (FT_Set_Char_Size(key.face, 0, key.charSize, 72, 72) != 0)
        return false;
    FT_Matrix matrix{key.xx, key.xy, key.yx, key.yy};
    FT_Vector delta{key.deltaX, key.deltaY};
    // The transform stays set on the face, so each load sets its own instead of inheriting the
    // last one.
    FT_Set_Transform(key.face, &matrix, &delta);
    if (FT_Load_Glyph(key.face, key.index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
        return false;
    FT_GlyphSlot slot = key.face->glyph;
    if (key.boldStrength != 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_EmboldenXY(&slot->outline, key.boldStrength, 0);
    return true;
}

bool Load(const GlyphKey& key, Glyph& glyph)
{
    if (!LoadSlot(key))
        return false;
    const FT_GlyphSlot slot = key.face->glyph;
    glyph = Glyph{};
    glyph.outline = slot->format == FT_GLYPH_FORMAT_OUTLINE;
    if (glyph.outline)
        FT_Outline_Get_CBox(&slot->outline, &glyph.box);
    glyph.linearAdvance = slot->linearHoriAdvance;
    glyph.advance = slot->advance;
    return true;
}

// Renders the glyph in the slot (loaded by `key`) into `glyph`.
void Render(FT_GlyphSlot slot, Glyph& glyph)
{
    // Set before the attempt, so a glyph that fails to render is not tried again on each lookup.
    glyph.rendered = true;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return;
    const FT_Bitmap& source = slot->bitmap;
    GlyphBitmap bitmap;
    bitmap.width = source.width;
    bitmap.rows = source.rows;
    // Rows are packed to whole bytes: a width of 9 takes 2.
    bitmap.pitch = (source.width + 7) / 8;
    bitmap.left = slot->bitmap_left;
    bitmap.top = slot->bitmap_top;
    bitmap.bits.resize(bitmap.pitch * bitmap.rows);
    // Copied row by row because FreeType's pitch may include padding or be negative.
    for (unsigned row = 0; row < source.rows && bitmap.pitch > 0; ++row)
        std::memcpy(bitmap.bits.data() + row * bitmap.pitch,
                    source.buffer + static_cast<ptrdiff_t>(row) * source.pitch, bitmap.pitch);
    glyph.bitmap = std::move(bitmap);
}

} // namespace

size_t GlyphKeyHash::operator()(const GlyphKey& key) const noexcept
{
    size_t seed = std::hash<const void*>{}(key.face);
    for (const long value : {key.charSize, key.xx, key.xy, key.yx, key.yy, key.deltaX, key.deltaY, key.boldStrength})
        Mix(seed, static_cast<size_t>(value));
    Mix(seed, key.index);
    return seed;
}

const Glyph* GlyphCache::Find(const GlyphKey& key, bool render)
{
    Glyph* glyph = &scratch_;
    bool loaded = false;
    if (enabled_) {
        auto found = glyphs_.find(key);
        if (found == glyphs_.end()) {
            if (!Load(key, scratch_))
                return nullptr;
            // Room is checked only when a glyph is added. Bitmap bytes counted further down can
            // take the total past the limit until the next miss, which then empties the whole
            // store.
            if (bytes_ + kEntryOverhead > byteLimit_) {
                glyphs_.clear();
                bytes_ = 0;
            }
            found = glyphs_.emplace(key, std::move(scratch_)).first;
            bytes_ += kEntryOverhead;
            loaded = true;
        }
        glyph = &found->second;
    } else {
        if (!Load(key, scratch_))
            return nullptr;
        loaded = true;
    }
    if (render && !glyph->rendered && glyph->outline) {
        // On a hit the slot may hold some other glyph, so this one is loaded again before
        // rendering.
        if (!loaded && !LoadSlot(key))
            return nullptr;
        Render(key.face->glyph, *glyph);
        if (enabled_ && glyph->bitmap)
            bytes_ += glyph->bitmap->bits.size();
    }
    return glyph;
}

void GlyphCache::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    glyphs_.clear();
    bytes_ = 0;
}

GlyphCache& TheGlyphCache()
{
    // Never destroyed, so text can still be drawn while static objects are torn down at exit.
    static GlyphCache* cache = new GlyphCache(kCacheBytes);
    return *cache;
}

} // namespace qx::window
