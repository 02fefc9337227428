#pragma once
// Text set in lines no wider than the page's printable width and in pages of as many lines
// as its height holds, measured in the face the page is drawn in.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/drawing.h"

namespace qx::gdi {
class Font;
}

namespace qx::print {

// Widths of text in one face at one device resolution, in device pixels.
class TextMeasure {
public:
    // Throws std::runtime_error when the face cannot be loaded.
    TextMeasure(const qx::host::FontSpec& font, SIZE resolution);
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    // Advance of one character, in 26.6 pixels.
    int64_t Advance(char16_t c);
    LONG Width(std::u16string_view text);
    // Whether the face, or a face linked to it, has a glyph for the character; one past U+FFFF
    // prints as two boxes, a UTF-16 unit at a time, and has none.
    bool HasGlyph(char32_t c);

    // Where a character's ink lies across the line, in 26.6 pixels from its origin: from
    // `left` up to `right`.
    struct InkSpan {
        int64_t left;
        int64_t right;
    };
    // Nothing for a character that inks nothing.
    std::optional<InkSpan> Ink(char16_t c);

private:
    std::unique_ptr<qx::gdi::Font> font_;
};

using TextPage = std::vector<std::u16string>;

// Whether some face has a character does not depend on the face asked for: one face checks
// every text the host prints.
inline const qx::host::FontSpec kCheckingFace{u"Courier New", 40};
inline constexpr SIZE kCheckingResolution{300, 300};

// A line as it is drawn: its letters in one run, and each combining mark over the letter it
// belongs to instead. A mark that begins the line has no letter: it goes over a space in its
// place.
struct DrawnLine {
    struct Mark {
        char16_t mark;
        int64_t at; // where it is drawn along the line, in 26.6 pixels from the line's start
    };
    std::u16string letters;
    std::vector<Mark> marks;
};

DrawnLine LineToDraw(std::u16string_view line, TextMeasure& measure);

inline constexpr size_t kTabColumns = 8;

// Lines wrap at the last space that lets them fit, or inside a word longer than the width,
// never between a letter and its marks; a form feed starts a new page. An empty text gives one
// empty page.
std::vector<TextPage> LayOutText(std::u16string_view text, TextMeasure& measure, LONG width, size_t linesPerPage);

} // namespace qx::print
