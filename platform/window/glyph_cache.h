#pragma once
// Rendered glyphs kept for reuse: a text page draws the same few glyphs at the same size many
// times, and rendering an outline costs far more than copying its bits.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace qx::window {

// Everything that changes a glyph's outline or bitmap: the face, its character size, the
// transform with its sub-pixel offset, the simulated bold strength and the glyph.
struct GlyphKey {
    FT_Face face = nullptr;
    FT_F26Dot6 charSize = 0;
    FT_Fixed xx = 0, xy = 0, yx = 0, yy = 0;
    FT_Pos deltaX = 0, deltaY = 0;
    FT_Pos boldStrength = 0;
    FT_UInt index = 0;

    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& key) const noexcept;
};

// A one-bit bitmap, rows top-down, `pitch` bytes apart, leftmost pixel in the high bit.
struct GlyphBitmap {
    unsigned width = 0;
    unsigned rows = 0;
    size_t pitch = 0;
    int left = 0; // from the pen to the first column
    int top = 0;  // from the baseline up to the first row
    std::vector<unsigned char> bits;
};

// What drawing needs of one loaded glyph.
struct Glyph {
    bool outline = false;
    FT_BBox box{};              // the transformed outline's control box, 26.6
    FT_Fixed linearAdvance = 0; // unhinted, untransformed, 16.16
    FT_Vector advance{};        // transformed, 26.6
    // Rendered only once the glyph is found visible; empty when rendering failed.
    bool rendered = false;
    std::optional<GlyphBitmap> bitmap;
};

// A bounded store of glyphs; when full it starts afresh. Not thread-safe: callers hold the
// FreeType lock. Switched off, it loads every glyph anew (the reference its bits are held to).
class GlyphCache {
public:
    explicit GlyphCache(size_t byteLimit) : byteLimit_(byteLimit) {}

    // The glyph as the key says, rendered too when `render`; nullptr when FreeType cannot load
    // it. Valid until the next call.
    const Glyph* Find(const GlyphKey& key, bool render);

    void SetEnabled(bool enabled);
    size_t Bytes() const { return bytes_; }

private:
    size_t byteLimit_;
    size_t bytes_ = 0;
    bool enabled_ = true;
    std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> glyphs_;
    Glyph scratch_;
};

// The one cache that text on device contexts uses.
GlyphCache& TheGlyphCache();

} // namespace qx::window
