#include "tools/qxprint/document/text/text_layout.h"

#include <algorithm>
#include <stdexcept>

#include "platform/gdi/font.h"
#include "tools/qxprint/document/text/combining_marks.h"

namespace qx::print {
namespace {

constexpr int64_t kSubpixels = 64; // 26.6

// Tabs to spaces at every kTabColumns characters.
std::u16string ExpandTabs(std::u16string_view line)
{
    std::u16string expanded;
    for (char16_t c : line) {
        if (c != u'\t') {
            expanded.push_back(c);
            continue;
        }
        do
            expanded.push_back(u' ');
        while (expanded.size() % kTabColumns != 0);
    }
    return expanded;
}

// The room a character takes in its line. A combining mark is drawn on the character before
// it and takes none; one that begins the line has no character to go on and takes a space's.
int64_t Room(std::u16string_view line, size_t at, TextMeasure& measure)
{
    if (!IsCombiningMark(line[at]))
        return measure.Advance(line[at]);
    return at == 0 ? measure.Advance(u' ') : 0;
}

// A letter's place along its line, in 26.6 pixels.
struct Place {
    int64_t at = 0;
    int64_t advance = 0;
};

// Where a mark is drawn over its letter. A face that gives the mark a place of its own centres
// it there, and that place goes on the letter's. One that gives it none leaves it to be placed
// against the letter by tables the host does not read (its ink may lie either side of its
// origin): its ink is centred on the letter's place.
int64_t MarkAt(char16_t mark, const Place& letter, TextMeasure& measure)
{
    const int64_t advance = measure.Advance(mark);
    if (advance > 0)
        return letter.at + (letter.advance - advance) / 2;
    const std::optional<TextMeasure::InkSpan> ink = measure.Ink(mark);
    const int64_t inkMiddle = ink ? (ink->left + ink->right) / 2 : 0;
    return letter.at + letter.advance / 2 - inkMiddle;
}

// Appends the lines one paragraph wraps into; the spaces where a line wraps are dropped.
void WrapParagraph(std::u16string_view paragraph, TextMeasure& measure, int64_t width, std::vector<std::u16string>& lines)
{
    const std::u16string text = ExpandTabs(paragraph);
    size_t start = 0;
    do {
        const std::u16string_view rest = std::u16string_view(text).substr(start);
        size_t end = start;
        size_t lastSpace = std::u16string::npos;
        for (int64_t used = 0; end < text.size(); ++end) {
            const int64_t advance = Room(rest, end - start, measure);
            if (end > start && used + advance > width)
                break;
            if (text[end] == u' ')
                lastSpace = end;
            used += advance;
        }
        const bool wrapped = end < text.size();
        if (wrapped && text[end] != u' ' && lastSpace != std::u16string::npos && lastSpace > start)
            end = lastSpace;
        size_t last = end;
        while (wrapped && last > start && text[last - 1] == u' ')
            --last;
        lines.emplace_back(text.substr(start, last - start));
        start = text.find_first_not_of(u' ', end);
    } while (start != std::u16string::npos && start < text.size());
}

} // namespace

TextMeasure::TextMeasure(const qx::host::FontSpec& font, SIZE resolution)
{
    const qx::gdi::FontRequest request{font.family, font.emHeight,  font.bold,       font.italic,
                                       font.underline, font.strikeOut, font.escapement, resolution};
    font_ = qx::gdi::Font::Create(request);
    if (!font_)
        throw std::runtime_error("no font for the text");
}

TextMeasure::~TextMeasure() = default;

int64_t TextMeasure::Advance(char16_t c)
{
    return font_->AdvanceOf(font_->GlyphOf(c)).dx;
}

bool TextMeasure::HasGlyph(char32_t c)
{
    return c <= 0xFFFF && font_->GlyphOf(static_cast<char16_t>(c)) != 0;
}

std::optional<TextMeasure::InkSpan> TextMeasure::Ink(char16_t c)
{
    const GLYPHDEF* glyph = font_->Glyph(font_->GlyphOf(c));
    if (!glyph || glyph->pgb->sizlBitmap.cx <= 0 || glyph->pgb->sizlBitmap.cy <= 0)
        return std::nullopt;
    const LONG left = glyph->pgb->ptlOrigin.x;
    return InkSpan{left * kSubpixels, (left + glyph->pgb->sizlBitmap.cx) * kSubpixels};
}

LONG TextMeasure::Width(std::u16string_view text)
{
    int64_t width = 0;
    for (char16_t c : text)
        width += Advance(c);
    return static_cast<LONG>((width + kSubpixels - 1) / kSubpixels);
}

DrawnLine LineToDraw(std::u16string_view line, TextMeasure& measure)
{
    DrawnLine drawn;
    int64_t pen = 0;
    Place letter;
    for (size_t i = 0; i < line.size(); ++i) {
        const bool mark = IsCombiningMark(line[i]);
        if (!mark || i == 0) {
            drawn.letters.push_back(mark ? u' ' : line[i]);
            letter = {pen, Room(line, i, measure)};
            pen += letter.advance;
        }
        if (mark)
            drawn.marks.push_back({line[i], MarkAt(line[i], letter, measure)});
    }
    return drawn;
}

std::vector<TextPage> LayOutText(std::u16string_view text, TextMeasure& measure, LONG width, size_t linesPerPage)
{
    std::vector<TextPage> pages(1);
    const size_t perPage = std::max<size_t>(linesPerPage, 1);
    for (size_t at = 0;;) {
        const size_t end = std::min(text.find_first_of(u"\n\f", at), text.size());
        if (at == text.size() && at > 0)
            break; // nothing follows the last line end
        // A form feed right after a line end ends that line's page: it holds no line of its
        // own, which on a full page would spill onto a blank page of its own.
        const bool feedAfterLineEnd = end == at && at > 0 && text[at - 1] == u'\n' && text[end] == u'\f';
        std::vector<std::u16string> lines;
        if (!feedAfterLineEnd)
            WrapParagraph(text.substr(at, end - at), measure, int64_t{width} * kSubpixels, lines);
        for (std::u16string& line : lines) {
            if (pages.back().size() == perPage)
                pages.emplace_back();
            pages.back().push_back(std::move(line));
        }
        if (end == text.size())
            break;
        if (text[end] == u'\f')
            pages.emplace_back();
        at = end + 1;
    }
    if (pages.size() > 1 && pages.back().empty())
        pages.pop_back(); // a form feed ending the text
    return pages;
}

} // namespace qx::print
