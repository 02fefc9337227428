#pragma once
// A TrueType font made for tests: family "QX Box", 2048 units to the em, whose glyphs are
// axis-aligned boxes, so that at sizes where the units fall on whole pixels every glyph's ink
// is known exactly.
#include <filesystem>

namespace qx::render::test {

// Box of a glyph in font units: left, bottom (on the baseline 0, up positive), right, top.
struct FontBox {
    int left, bottom, right, top;
};
// 'H': (128, 0)-(640, 1024), advance 1024; 'I': (0, -256)-(256, 1280), advance 512;
// space: no outline, advance 512.
inline constexpr FontBox kBoxH{128, 0, 640, 1024};
inline constexpr FontBox kBoxI{0, -256, 256, 1280};

// Writes the font to `file`; false when it cannot.
bool WriteBoxFont(const std::filesystem::path& file);

} // namespace qx::render::test
