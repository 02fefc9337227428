#pragma once
// The geometry of a watermark: the line it follows across the printable area, the font's
// escapement, height and character set, and the shrinking of a text too long for its line.
#include <functional>
#include <string_view>

#include "ddi/watermark.h"

namespace ddi::draw {

struct WatermarkLine {
    int escapement = 0; // tenths of a degree
    double length = 0;  // L: along the line, or the printable width when not rotated
    double cosine = 1;
    double sine = 0;
};

// The line for the record in a printable area of I × J; writes the angle back (the diagonal's
// in diagonal mode, the custom one modulo 360).
WatermarkLine DDIWatermarkLine(DDIWatermark& watermark, LONG printableWidth, LONG printableHeight);

// The character set for the language family the resources name.
BYTE DDIWatermarkCharset(std::u16string_view family);

// Font height in device units (negative: the character height) for `points` at `resolution`.
int DDIWatermarkFontHeight(WORD resolution, WORD points);

// The step by which a text too long for its line shrinks: at least 1.
WORD DDIWatermarkSizeStep(WORD reportedXRes, WORD colourXRes);

// Shrinks `watermark.height` by `step` while `measure` (the text width, then the widest
// character, at a height) says the text does not fit `available`, until it fits or the height
// falls below 3. Returns the height used last.
WORD DDIFitWatermark(DDIWatermark& watermark, WORD step, double available,
                     const std::function<std::pair<double, double>(WORD height)>& measure);

} // namespace ddi::draw
