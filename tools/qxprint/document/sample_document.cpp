/*
 * Builds a document whose pages are closures that draw on a Job when they are run; building it
 * draws nothing. The text page goes through three steps: FaceLines gives the design in points,
 * PlaceLines turns it into device pixels at a scale, and SampleTextPage lowers that scale until
 * Fits accepts the result. The vector page instead derives one whole-pixel unit from the area and
 * places every shape in multiples of it. Coordinates start at the area's top left and grow
 * downwards.
 */
#include "tools/qxprint/document/sample_document.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/win/code_page.h"
#include "tools/qxprint/document/images/sample_image.h"
#include "tools/qxprint/document/text/text_layout.h"

namespace qx::print {
namespace {

using qx::host::Brush;
using qx::host::Fix;
using qx::host::FontSpec;
using qx::host::Job;
using qx::host::PathSpec;
using qx::host::Rgb;

struct Face {
    const char16_t* family; // the family applications ask for
    const char16_t* label;  // the face that stands in for it
};

constexpr std::array<Face, 3> kFaces = {{{u"Arial", u"Liberation Sans"},
                                         {u"Times New Roman", u"Liberation Serif"},
                                         {u"Courier New", u"Liberation Mono"}}};
constexpr std::array<int, 5> kSizes = {8, 10, 12, 18, 24};
// Below this the text would be too small to read on any paper.
constexpr double kSmallestScale = 0.2;

// A line of the text page as designed, its sizes in points.
struct FaceLine {
    FontSpec font; // emHeight in points
    std::u16string text;
    COLORREF colour;
    double spaceBefore = 0;
};

// One title, then nine lines a face (its label, five sizes, bold, italic and both), 28 in all. The
// order matters, since PlaceLines stacks them as they come.
std::vector<FaceLine> FaceLines()
{
    std::vector<FaceLine> lines;
    lines.push_back({FontSpec{u"Arial", 28, true}, u"The QX7 and QX5 print road", Rgb(0, 0, 0)});
    for (const Face& face : kFaces) {
        lines.push_back({FontSpec{face.family, 16, true}, face.label, Rgb(0, 60, 140), 8});
        for (const int size : kSizes)
            lines.push_back({FontSpec{face.family, size},
                             Utf8ToUtf16(std::to_string(size)) + u" pt: The quick brown fox jumps over the lazy dog.",
                             Rgb(0, 0, 0)});
        lines.push_back({FontSpec{face.family, 12, true}, u"Bold: Sphinx of black quartz, judge my vow.", Rgb(0, 0, 0)});
        lines.push_back({FontSpec{face.family, 12, false, true}, u"Italic: Pack my box with five dozen liquor jugs.",
                         Rgb(0, 0, 0)});
        lines.push_back({FontSpec{face.family, 12, true, true}, u"Bold italic: 0123456789 & ÄÖÜ äöü ß é è ñ",
                         Rgb(160, 0, 0)});
    }
    return lines;
}

// The lines at `scale` times their design size, top down from the area's top left.
std::vector<SampleTextLine> PlaceLines(const std::vector<FaceLine>& lines, const PageArea& area, double scale)
{
    std::vector<SampleTextLine> placed;
    LONG baseline = 0;
    for (const FaceLine& line : lines) {
        FontSpec font = line.font;
        font.emHeight = area.Points(line.font.emHeight * scale);
        // The baseline moves down by 1.2 times the em height, plus any space before. Multiplying
        // before dividing keeps the fraction: an em of 83 pixels advances 498 / 5 = 99, where 6 /
        // 5 worked out first would give 83.
        baseline += (line.spaceBefore > 0 ? area.Points(line.spaceBefore * scale) : 0) + font.emHeight * 6 / 5;
        placed.push_back({font, line.text, line.colour, {0, baseline}});
    }
    return placed;
}

bool Fits(const std::vector<SampleTextLine>& lines, const PageArea& area)
{
    // Lines are stacked downwards, so the last baseline is the lowest and stands for the page's
    // height. The empty check must come first, as back() needs an element.
    if (lines.empty() || lines.back().origin.y > area.height)
        return false;
    return std::all_of(lines.begin(), lines.end(), [&](const SampleTextLine& line) {
        return TextMeasure(line.font, area.resolution).Width(line.text) <= area.width;
    });
}

} // namespace

std::vector<SampleTextLine> SampleTextPage(const PageArea& area)
{
    const std::vector<FaceLine> lines = FaceLines();
    // Text grows with its size but for the glyphs' rounding, so a first guess from the design
    // size's extent is shrunk by steps until every line fits.
    std::vector<SampleTextLine> placed = PlaceLines(lines, area, 1.0);
    LONG widest = 0;
    for (const SampleTextLine& line : placed)
        widest = std::max(widest, TextMeasure(line.font, area.resolution).Width(line.text));
    // The tighter direction decides, and 1.0 keeps the text from growing past its design size.
    // With an area of 4000 by 6000, a widest line of 5000 and a last baseline at 5000, the ratios
    // are 0.8 and 1.2, so the scale is 0.8. The floor of 1 avoids dividing by zero.
    double scale = std::min({1.0, double(area.width) / std::max<LONG>(widest, 1),
                             double(area.height) / std::max<LONG>(placed.back().origin.y, 1)});
    // The body places the lines at the next scale just before the loop's step lowers scale to
    // match, so Fits judges the placement that belongs to scale: 0.8, then 0.76, then 0.722. The
    // loop also ends once scale is no longer above kSmallestScale.
    for (placed = PlaceLines(lines, area, scale); !Fits(placed, area) && scale > kSmallestScale; scale *= 0.95)
        placed = PlaceLines(lines, area, scale * 0.95);
    return placed;
}

namespace {

void DrawFaces(Job& job, const PageArea& area)
{
    for (const SampleTextLine& line : SampleTextPage(area))
        job.TextOut(line.font, line.text, line.origin, line.colour);
}

// A circle of four Bézier arcs.
PathSpec Circle(LONG cx, LONG cy, LONG r)
{
    // Each arc's control points lie this far along the tangents from its ends, which brings a
    // cubic curve close to a quarter circle; a radius of 1000 gives 552.
    const LONG k = static_cast<LONG>(std::lround(r * 0.5523));
    PathSpec path;
    path.MoveTo(Fix(cx + r, cy))
        .BezierTo(Fix(cx + r, cy + k), Fix(cx + k, cy + r), Fix(cx, cy + r))
        .BezierTo(Fix(cx - k, cy + r), Fix(cx - r, cy + k), Fix(cx - r, cy))
        .BezierTo(Fix(cx - r, cy - k), Fix(cx - k, cy - r), Fix(cx, cy - r))
        .BezierTo(Fix(cx + k, cy - r), Fix(cx + r, cy - k), Fix(cx + r, cy))
        .Close();
    return path;
}

// A five-pointed star drawn as one crossing figure: its centre stays empty in alternate mode.
PathSpec Star(LONG cx, LONG cy, LONG r)
{
    PathSpec path;
    for (int i = 0; i < 5; ++i) {
        // Starts at the top and steps 144 degrees, passing over one tip each time: -90, 54, 198,
        // 342, 486. Steps of 72 degrees would trace a plain pentagon with no crossings. Close
        // draws the fifth edge.
        const double angle = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        const POINTFIX point = Fix(cx + static_cast<LONG>(std::lround(r * std::cos(angle))),
                                   cy + static_cast<LONG>(std::lround(r * std::sin(angle))));
        i == 0 ? path.MoveTo(point) : path.LineTo(point);
    }
    return path.Close();
}

void DrawLines(Job& job, LONG u)
{
    for (int i = 0; i <= 12; ++i) {
        const auto shade = static_cast<BYTE>(i * 20);
        // A fan from one corner: the far end moves from 2u to 42u, which leaves the dashed lines
        // from 50u on clear of it. The shade reaches 240 at most, so it fits a BYTE.
        job.LineTo({2 * u, 2 * u}, {2 * u + 40 * u * i / 12, 30 * u}, Brush::Solid(Rgb(shade, 0, 255 - shade)));
    }
    const std::array<std::vector<LONG>, 4> dashes = {{{3 * u / 2, u / 2}, {u, u}, {2 * u, u / 2, u / 4, u / 2}, {u / 4, u / 4}}};
    for (size_t i = 0; i < dashes.size(); ++i) {
        const LONG y = 6 * u + static_cast<LONG>(i) * 6 * u;
        PathSpec path;
        path.MoveTo(Fix(50 * u, y)).LineTo(Fix(96 * u, y));
        job.StrokePath(path, Brush::Solid(Rgb(0, 0, 0)), qx::host::LineStyle{dashes[i]});
    }
}

void DrawShapes(Job& job, LONG u)
{
    job.FillRect({2 * u, 36 * u, 30 * u, 56 * u}, Brush::Solid(Rgb(0, 160, 220)));
    job.FillPath(Circle(48 * u, 46 * u, 10 * u), Brush::Solid(Rgb(230, 40, 40)));
    job.FillPath(Star(82 * u, 47 * u, 12 * u), Brush::Solid(Rgb(250, 200, 0)));
    PathSpec triangle;
    triangle.MoveTo(Fix(20 * u, 60 * u)).LineTo(Fix(34 * u, 80 * u)).LineTo(Fix(6 * u, 80 * u)).Close();
    job.StrokeAndFillPath(triangle, Brush::Solid(Rgb(0, 0, 0)), {}, Brush::Solid(Rgb(60, 170, 60)));
    job.FillRect({40 * u, 62 * u, 96 * u, 80 * u}, Brush::Hatch(HS_DIAGCROSS, Rgb(120, 0, 160), Rgb(255, 255, 255)));
}

void DrawPatches(Job& job, LONG u)
{
    constexpr std::array<COLORREF, 8> kColours = {Rgb(0, 255, 255), Rgb(255, 0, 255), Rgb(255, 255, 0), Rgb(255, 0, 0),
                                                  Rgb(0, 255, 0),   Rgb(0, 0, 255),   Rgb(0, 0, 0),     Rgb(128, 64, 0)};
    for (size_t i = 0; i < kColours.size(); ++i) {
        // Columns are 12u apart and patches 11u wide, leaving a gap of 1u; the eighth ends at 97u.
        const LONG left = 2 * u + static_cast<LONG>(i) * 12 * u;
        job.FillRect({left, 86 * u, left + 11 * u, 97 * u}, Brush::Solid(kColours[i]));
    }
    constexpr int kGreys = 11;
    for (int i = 0; i < kGreys; ++i) {
        // Runs from white to black: 255 at i = 0, 128 at i = 5 and 0 at i = 10.
        const auto level = static_cast<BYTE>(255 - 255 * i / (kGreys - 1));
        // Each step is 8.7u, multiplied out before dividing so that the fraction does not add up
        // over the row. At u = 10 the strips start at 20, 107, 194 and so on, and the last ends at
        // 977.
        const LONG left = 2 * u + i * 87 * u / 10;
        job.FillRect({left, 100 * u, left + 87 * u / 10, 108 * u}, Brush::Solid(Rgb(level, level, level)));
    }
}

// Everything in units of a hundredth of the printable width; the page holds 110 units down.
void DrawVectors(Job& job, const PageArea& area)
{
    // The height limits the unit too, so a wide area still holds the whole drawing: 6600 by 4800
    // gives min(66, 43) = 43. The floor of 1 keeps a tiny area from collapsing every shape to a
    // point.
    const LONG u = std::max<LONG>(1, std::min(area.width / 100, area.height / 110));
    DrawLines(job, u);
    DrawShapes(job, u);
    DrawPatches(job, u);
}

} // namespace

Document SampleDocument(const PageArea& area)
{
    // The closures outlive this call, so they hold area by value and share ownership of the photo,
    // which is built once here.
    auto photo = std::make_shared<const qx::host::Image>(SourceBitmap(SampleImage()));
    Document document;
    document.pages.push_back([photo, area](Job& job) { DrawImagePage(job, area, photo); });
    document.pages.push_back([area](Job& job) { DrawFaces(job, area); });
    document.pages.push_back([area](Job& job) { DrawVectors(job, area); });
    return document;
}

} // namespace qx::print
