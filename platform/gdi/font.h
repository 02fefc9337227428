#pragma once
// The engine's realized font: a FreeType face at one size and angle, its metrics, its
// notional-to-device transform and its cache of 1-bit glyph images.
#include "platform/gdi/font_files.h"
#include "platform/gdi/object_registry.h"
#include "platform/gdi/str_obj.h"
#include "platform/gdi/xform.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qx::gdi {

struct FontRequest {
    std::u16string family;
    // The em height in device pixels.
    LONG emHeight = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // The baseline's angle in tenths of a degree, counterclockwise.
    LONG escapement = 0;
    SIZE resolution{300, 300};
};

// A pen movement in 26.6 device pixels (y down).
struct Advance {
    int64_t dx;
    int64_t dy;
};

class Font : public FONTOBJ {
public:
    // Null when the request cannot be met (no size, no font file, a face FreeType refuses).
    static std::unique_ptr<Font> Create(const FontRequest& request);
    static Font* Find(FONTOBJ* object) { return ObjectRegistry<Font>::Find(object); }
    ~Font();

    IFIMETRICS* Metrics() { return reinterpret_cast<IFIMETRICS*>(metrics_.data()); }
    Xform& Transform() { return *xform_; }
    double Angle() const { return angle_; }
    // Ascent and descent below the baseline, in 26.6 pixels.
    int64_t Ascent() const { return ascent_; }
    int64_t Descent() const { return descent_; }

    // The glyph of the face, or of a linked face where the face lacks the character; 0 (the
    // face's missing-character box) when no installed face has it.
    HGLYPH GlyphOf(char16_t character);
    // The glyph's image and pen advance, or null when FreeType cannot render it.
    GLYPHDEF* Glyph(HGLYPH glyph);
    Advance AdvanceOf(HGLYPH glyph);

private:
    struct Cached;
    struct Face;
    Font(std::unique_ptr<Face> face, const FontRequest& request, FontKind kind);
    void FillMetrics(const FontRequest& request, BYTE pitchAndFamily);
    Cached* Load(HGLYPH glyph);
    // The linked face's number from 1, opened at the font's size and angle on first use; 0
    // when it cannot be opened.
    HGLYPH OpenLinkedFace(const std::filesystem::path& path, int index);
    Face& FaceOf(HGLYPH glyph);

    std::unique_ptr<Face> face_;
    FontRequest request_;
    FontKind kind_;
    std::vector<std::unique_ptr<Face>> linked_;
    std::map<std::pair<std::filesystem::path, int>, HGLYPH> linkedByFile_;
    double angle_ = 0;
    // Loaded without hinting: turned off the axes, where hinting no longer shapes the outline.
    bool unhinted_ = false;
    int64_t ascent_ = 0;
    int64_t descent_ = 0;
    std::vector<uint64_t> metrics_;
    std::unique_ptr<Xform> xform_;
    std::unordered_map<HGLYPH, std::unique_ptr<Cached>> glyphs_;
    RegistryEntry<Font> entry_;
};

} // namespace qx::gdi
