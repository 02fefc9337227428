// Fonts a process adds for itself from a file: served under the family name the file gives.
#include <filesystem>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/gdi/font_files.h"
#include "platform/window/wingdi.h"

namespace {

// The family name a font file gives, or nothing when FreeType cannot read it.
std::u16string FamilyOf(const std::filesystem::path& file)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return {};
    std::u16string family;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
        if (face->family_name != nullptr)
            for (const char* c = face->family_name; *c != 0; ++c)
                family.push_back(static_cast<unsigned char>(*c));
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return family;
}

} // namespace

extern "C" int AddFontResourceExW(LPCWSTR name, DWORD flags, void* reserved)
{
    if (name == nullptr || flags != FR_PRIVATE || reserved != nullptr)
        return 0;
    const std::filesystem::path file{std::u16string_view(name)};
    const std::u16string family = FamilyOf(file);
    if (family.empty())
        return 0;
    qx::gdi::AddPrivateFontFile(family, file);
    return 1;
}
