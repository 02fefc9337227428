#pragma once
// The geometry of a watermark on its page, shared by the back end, which prints it, and the
// watermark dialog, which previews it at the page's scale: the line the text follows through
// the printable area, the font's height, weight and character set, the shrinking of a text
// too long for its line, and where each character goes. Lengths are in the page's units
// (y pointing down), sizes in points.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/win/types.h"

struct WatermarkLine {
    int escapement = 0; // tenths of a degree
    double length = 0;  // along the line; the printable width when not rotated
    double cosine = 1;
    double sine = 0;
};

// The line through the centre of a printable area of I × J: horizontal when not rotated, at
// `angle` with a custom angle, else along the diagonal. `angle` is written back: modulo 360
// with a custom angle, the diagonal's in whole degrees otherwise.
inline WatermarkLine WatermarkLineOf(bool rotated, bool customAngle, SHORT& angle, double width, double height)
{
    constexpr double kPi = 22.0 / 7.0; // the watermark's own π: its angles are kept in this measure
    constexpr double kDegreesPerRadian = 57.27272727;
    WatermarkLine line;
    if (!rotated) {
        line.length = width;
        return line;
    }
    if (customAngle) {
        int a = angle % 360;
        if (a < 0)
            a += 360;
        angle = static_cast<SHORT>(a);
        const double radians = a * kPi / 180.0;
        line.escapement = 10 * a;
        line.cosine = std::cos(radians);
        line.sine = std::sin(radians);
        if (a == 0 || a == 180)
            line.length = width;
        else if (a == 90 || a == 270)
            line.length = height;
        else {
            const double c = std::fabs(line.cosine);
            const double s = std::fabs(line.sine);
            line.length = height / width > s / c ? width / c : height / s;
        }
        return line;
    }
    const double radians = std::atan(height / width);
    const double degrees = radians * kDegreesPerRadian;
    angle = static_cast<SHORT>(degrees);
    line.escapement = static_cast<int>(10 * degrees);
    line.cosine = std::cos(radians);
    line.sine = std::sin(radians);
    line.length = std::sqrt(width * width + height * height);
    return line;
}

// The character set for the language family the resources name.
inline BYTE WatermarkCharset(std::u16string_view family)
{
    if (family == u"Japanese")
        return 128;
    if (family == u"Taiwanese")
        return 136;
    if (family == u"Korean")
        return 129;
    if (family == u"Chinese")
        return 134;
    return 0;
}

// The font's weight and slant for a style: 0 regular, 1 bold, 2 italic, 3 bold italic.
inline LONG WatermarkWeight(BYTE style) { return style == 1 || style == 3 ? 700 : (style == 0 ? 400 : 0); }
inline BYTE WatermarkItalic(BYTE style) { return style == 2 || style == 3 ? 1 : 0; }

// Font height in device units (negative: the character height) for `points` at `resolution`.
inline int WatermarkFontHeight(WORD resolution, WORD points)
{
    constexpr WORD kFallbackResolution = 300;
    if (resolution == 0)
        resolution = kFallbackResolution;
    return static_cast<int>(resolution) * points / -72;
}

// The step by which a text too long for its line shrinks: at least 1.
inline WORD WatermarkSizeStep(WORD reportedXRes, WORD colourXRes)
{
    const int step = colourXRes != 0 ? 2 * reportedXRes / colourXRes : 0;
    return static_cast<WORD>(std::max(step, 1));
}

// A side of the cell a character is drawn in: the next multiple of 32 above `value`.
inline int WatermarkCellSide(LONG value) { return static_cast<int>((value / 32 + 1) * 32); }

// How far a character moves the next one on: a space by 5/4 of its width.
inline double WatermarkAdvance(char16_t c, double width) { return c == u' ' ? width * 5.0 / 4.0 : width; }

// Shrinks `height` by `step` while `measure` (the text's width, then the widest character, at
// a height) says the text does not fit `available` with a widest character to spare at each
// end, until it fits or the height falls below 3. Returns the height used last.
inline WORD FitWatermark(WORD& height, WORD step, double available,
                         const std::function<std::pair<double, double>(WORD height)>& measure)
{
    constexpr WORD kSmallestHeight = 3;
    step = std::max<WORD>(step, 1);
    // Each round takes at least 1 off a 16-bit height: the loop ends.
    for (;;) {
        const auto [text, widest] = measure(height);
        if (text <= available - 2 * widest || height < kSmallestHeight)
            return height;
        height = height > step ? static_cast<WORD>(height - step) : 0;
        if (height < kSmallestHeight)
            return height;
    }
}

// Where the characters go: the first at `first` along the line (across the row when not
// rotated), each next one a character's advance and the gap further on, until one would
// start off the page.
struct WatermarkPath {
    WatermarkLine line;
    bool rotated = false;
    double width = 0;   // I
    double height = 0;  // J
    double centreX = 0; // the rotated line's centre, y pointing up
    double centreY = 0;
    double top = 0;     // the horizontal row's top
    double first = 0;
    double gap = 0;

    // The page position of the origin of the character `along` the line.
    std::pair<double, double> At(double along) const
    {
        if (!rotated)
            return {along, top};
        const double from = along - line.length / 2;
        return {centreX + from * line.cosine, height - (centreY + from * line.sine)};
    }
    bool OnPage(double along) const { return rotated ? At(along).first >= 0 : along <= width; }
};

// The path of `characters` characters `textWidth` long, the widest `widest`, in a font whose
// line is `lineHeight` (height and external leading) drawn in cells `cellHeight` high, on a
// printable area of I × J; `spread` spaces them over the whole line.
inline WatermarkPath WatermarkPathOf(const WatermarkLine& line, bool rotated, bool spread, size_t characters,
                                     double width, double height, double textWidth, double widest, double lineHeight,
                                     double cellHeight)
{
    WatermarkPath path;
    path.line = line;
    path.rotated = rotated;
    path.width = width;
    path.height = height;
    spread = spread && characters > 1;
    if (spread && textWidth + 2 * widest < line.length)
        path.gap = (line.length - textWidth - 2 * widest) / static_cast<double>(characters - 1);
    path.centreX = width / 2.0 - std::trunc(cellHeight * line.sine * 0.25);
    path.centreY = height / 2.0 + std::trunc(lineHeight * line.cosine * 0.5);
    path.top = height / 2.0 - lineHeight / 2;
    path.first = spread ? widest : (line.length - textWidth) / 2;
    return path;
}
