// Faces for characters, found through fontconfig and kept for the process.
#include "platform/gdi/font_links.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <tuple>

namespace qx::gdi {
namespace {

using Style = std::tuple<FontKind, bool, bool>;

// The generic name steers the sort toward faces of the same character as the font being completed;
// Swiss takes the default.
const char* GenericFamily(FontKind kind)
{
    switch (kind) {
    case FontKind::Roman: return "serif";
    case FontKind::Modern: return "monospace";
    default: return "sans-serif";
    }
}

// Every installed face in the configuration's order for the style; sorting costs
// milliseconds, so it is done once per style.
FcFontSet* SortedFaces(const Style& style)
{
    const auto& [kind, bold, italic] = style;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return nullptr;
    // FcFontSort expects a pattern that has been through both substitutions, so the order here
    // matters: the wanted properties first, then the configuration's rules, then the defaults for
    // what is still unset.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(GenericFamily(kind)));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse turns trimming off. Trimming would drop a face whose characters earlier faces
    // already cover, even where Find later passes over those earlier faces as not Drawable.
    FcFontSet* faces = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    return faces;
}

// A face drawn in one colour from outlines, as the engine draws glyphs.
bool Drawable(FcPattern* face)
{
    // These values stand when the face lacks the property: an unstated outline rules the face out,
    // an unstated colour does not.
    FcBool outline = FcFalse;
    FcBool colour = FcFalse;
    FcPatternGetBool(face, FC_OUTLINE, 0, &outline);
    FcPatternGetBool(face, FC_COLOR, 0, &colour);
    return outline == FcTrue && colour != FcTrue;
}

// A null set, left by a failed sort, gives nothing. The character set and file name read here
// still belong to the pattern, so they are not freed, and the name is copied into the result.
std::optional<LinkedFace> Find(FcFontSet* faces, char32_t character)
{
    for (int i = 0; faces != nullptr && i < faces->nfont; ++i) {
        FcPattern* face = faces->fonts[i];
        FcCharSet* characters = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetCharSet(face, FC_CHARSET, 0, &characters) != FcResultMatch ||
            !FcCharSetHasChar(characters, character) || !Drawable(face) ||
            FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        // The result is not checked: a face without an index keeps 0, the first face of its file.
        FcPatternGetInteger(face, FC_INDEX, 0, &index);
        return LinkedFace{reinterpret_cast<const char*>(file), index};
    }
    return std::nullopt;
}

// Both caches last as long as the process, and `mutex` guards every field. `found` also holds
// empty results, so a character that no face has is searched for once per style.
struct Links {
    std::mutex mutex;
    bool initialised = false;
    std::map<Style, FcFontSet*> faces;
    std::map<std::pair<Style, char32_t>, std::optional<LinkedFace>> found;
};

Links& TheLinks()
{
    static Links* links = new Links;
    return *links;
}

} // namespace

std::optional<LinkedFace> FaceWithCharacter(char32_t character, FontKind kind, bool bold, bool italic)
{
    Links& links = TheLinks();
    std::lock_guard lock(links.mutex);
    // A failed FcInit is not remembered as final: this call gives nothing, and the next one tries
    // again.
    if (!links.initialised)
        links.initialised = FcInit() == FcTrue;
    if (!links.initialised)
        return std::nullopt;
    const Style style{kind, bold, italic};
    if (const auto known = links.found.find({style, character}); known != links.found.end())
        return known->second;
    auto sorted = links.faces.find(style);
    // The sort runs under the lock, so other callers wait for it. A null result is stored too and
    // is not retried.
    if (sorted == links.faces.end())
        sorted = links.faces.emplace(style, SortedFaces(style)).first;
    return links.found[{style, character}] = Find(sorted->second, character);
}

} // namespace qx::gdi
