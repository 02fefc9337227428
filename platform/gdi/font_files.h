#pragma once
// Which font file stands in for a family, style and weight.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/win/types.h"

namespace qx::gdi {

enum class FontKind { Swiss, Roman, Modern };

struct FontFile {
    std::filesystem::path path;
    FontKind kind;
};

// Liberation Sans, Serif and Mono for Arial, Times New Roman and Courier New (any case),
// DejaVu Sans for every other family; found under /usr/share/fonts.
std::optional<FontFile> FindFontFile(std::u16string_view family, bool bold, bool italic);

} // namespace qx::gdi
