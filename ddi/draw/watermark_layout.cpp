/*
 * Works out the line a watermark's text follows and the font size that lets it fit there. The
 * line's length bounds the text, and the fitting loop shrinks the height until the text and its
 * margins stay within that bound. The record passed in is input and output at once: the normalised
 * angle and the reduced height are written back to it.
 */
#include "ddi/draw/watermark_layout.h"

#include <algorithm>
#include <cmath>

namespace ddi::draw {
namespace {

constexpr double kPi = 22.0 / 7.0; // the watermark's own π: its angles are kept in this measure
// 180 / (22/7), so that degrees derived from radians use the same measure as kPi.
constexpr double kDegreesPerRadian = 57.27272727;
constexpr WORD kSmallestHeight = 3;
constexpr WORD kFallbackResolution = 300;

} // namespace

WatermarkLine DDIWatermarkLine(DDIWatermark& wm, LONG width, LONG height)
{
    WatermarkLine line;
    const double i = width;
    const double j = height;
    if (wm.rotated == 0) {
        line.length = i;
        return line;
    }
    if (wm.customAngle != 0) {
        // The remainder keeps its sign: -90 stays -90 and becomes 270 below, while 450 gives 90.
        int a = wm.angle % 360;
        if (a < 0)
            a += 360;
        wm.angle = static_cast<SHORT>(a);
        const double radians = a * kPi / 180.0;
        line.escapement = 10 * a;
        line.cosine = std::cos(radians);
        line.sine = std::sin(radians);
        // Right angles take the page side itself, because with 22/7 their sine and cosine are not
        // exactly 0 or 1.
        if (a == 0 || a == 180)
            line.length = i;
        else if (a == 90 || a == 270)
            line.length = j;
        else {
            const double c = std::fabs(line.cosine);
            const double s = std::fabs(line.sine);
            // If the page is steeper than the line, the line ends at the sides, otherwise at top
            // and bottom. For 80° on 2400 × 3200, s / c is about 5.7 against 1.33, so the length
            // is j / s, about 3249.
            line.length = j / i > s / c ? i / c : j / s;
        }
        return line;
    }
    const double radians = std::atan(j / i);
    const double degrees = radians * kDegreesPerRadian;
    wm.angle = static_cast<SHORT>(degrees);
    line.escapement = static_cast<int>(10 * degrees);
    line.cosine = std::cos(radians);
    line.sine = std::sin(radians);
    line.length = std::sqrt(i * i + j * j);
    return line;
}

BYTE DDIWatermarkCharset(std::u16string_view family)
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

int DDIWatermarkFontHeight(WORD resolution, WORD points)
{
    if (resolution == 0)
        resolution = kFallbackResolution;
    return static_cast<int>(resolution) * points / -72;
}

WORD DDIWatermarkSizeStep(WORD reportedXRes, WORD colourXRes)
{
    const int step = colourXRes != 0 ? 2 * reportedXRes / colourXRes : 0;
    return static_cast<WORD>(std::max(step, 1));
}

WORD DDIFitWatermark(DDIWatermark& wm, WORD step, double available,
                     const std::function<std::pair<double, double>(WORD)>& measure)
{
    step = std::max<WORD>(step, 1);
    // Each round takes at least 1 off a 16-bit height: the loop ends.
    for (;;) {
        const auto [text, widest] = measure(wm.height);
        // One widest character stays free at each end; both widths are measured again for each
        // height.
        if (text <= available - 2 * widest || wm.height < kSmallestHeight)
            return wm.height;
        // Compared before subtracting, since the unsigned height would wrap below zero.
        wm.height = wm.height > step ? static_cast<WORD>(wm.height - step) : 0;
        if (wm.height < kSmallestHeight)
            return wm.height;
    }
}

} // namespace ddi::draw
