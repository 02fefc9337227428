#pragma once
// Which font file stands in for a family, style and weight.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/types.h"

namespace qx::gdi {

enum class FontKind { Swiss, Roman, Modern };

struct FontFile {
    std::filesystem::path path;
    FontKind kind;
};

// Liberation Sans, Serif and Mono for Arial, Times New Roman and Courier New (any case),
// DejaVu Sans for every other family; found under /usr/share/fonts. A family added as a
// private font comes first, in its regular style only.
std::optional<FontFile> FindFontFile(std::u16string_view family, bool bold, bool italic);

// An installed font file by its file name ("DejaVuSansMono.ttf"), found under /usr/share/fonts;
// nothing when it is not installed.
std::optional<std::filesystem::path> InstalledFontFile(std::string_view fileName);

// A font file the process added for itself, served under its family name.
void AddPrivateFontFile(std::u16string_view family, const std::filesystem::path& file);

} // namespace qx::gdi
