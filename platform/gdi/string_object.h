#pragma once
// The engine's string object: the glyphs of a text laid out along the font's baseline.
#include "platform/gdi/font.h"
#include "platform/gdi/object_registry.h"
#include "platform/gdi/str_obj.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qx::gdi {

// Glyphs handed out per STROBJ_bEnum; a string of at most this many also has pgp.
inline constexpr size_t kGlyphBatch = 32;

class StringObject : public STROBJ {
public:
    // Null when a glyph cannot be rendered.
    static std::unique_ptr<StringObject> Create(Font& font, std::u16string_view text, POINTL origin);
    static StringObject* Find(STROBJ* object) { return ObjectRegistry<StringObject>::Find(object); }

    std::span<GLYPHPOS> Glyphs() { return glyphs_; }
    // From the ascent above the baseline to the descent below it, along the advance: what an
    // opaque background fills.
    const RECTL& Background() const { return background_; }
    void EnumStart() { next_ = 0; }
    bool Enum(ULONG& count, GLYPHPOS*& batch);

    StringObject();

private:
    std::u16string text_;
    std::vector<GLYPHPOS> glyphs_;
    RECTL background_{};
    size_t next_ = 0;
    RegistryEntry<StringObject> entry_;
};

} // namespace qx::gdi
