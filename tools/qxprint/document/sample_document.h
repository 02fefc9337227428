#pragma once
// The sample document that `./dev print` prints: a photograph, a page of text in the three
// Liberation faces at several sizes and styles, and a page of vector drawing (lines, dashed
// lines, filled shapes, colour and grey patches).
#include "tools/qxprint/document/document.h"

namespace qx::print {

inline constexpr char16_t kSampleDocumentName[] = u"QX sample document";

Document SampleDocument(const PageArea& area);

// A line of the sample's text page as drawn: its font in device pixels, its baseline's start.
struct SampleTextLine {
    qx::host::FontSpec font;
    std::u16string text;
    COLORREF colour = 0;
    POINTL origin{};
};

// The text page's lines, set at their design sizes (28 to 8 points) where the area holds
// them and smaller, all alike, where it does not: every line fits the area.
std::vector<SampleTextLine> SampleTextPage(const PageArea& area);

} // namespace qx::print
