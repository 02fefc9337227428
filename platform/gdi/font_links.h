#pragma once
// Font linking: where the face a font stands on lacks a character, another installed face
// that has it draws it, as the platform's font links do. The system's font configuration
// (fontconfig) orders the faces.
#include <filesystem>
#include <optional>

#include "platform/gdi/font_files.h"

namespace qx::gdi {

struct LinkedFace {
    std::filesystem::path path;
    int index = 0; // the face within its file
};

// The first face in the configuration's order for a face of this kind, weight and slant that
// has an outline for the character; nothing when no installed face has one.
std::optional<LinkedFace> FaceWithCharacter(char32_t character, FontKind kind, bool bold, bool italic);

} // namespace qx::gdi
