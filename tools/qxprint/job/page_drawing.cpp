#include "tools/qxprint/job/page_drawing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tools/qxprint/document/images/bitmap_file.h"

namespace qx::print {
namespace {

constexpr double kPointsPerInch = 72.0;
constexpr COLORREF kBlack = qx::host::Rgb(0, 0, 0);
constexpr double kTextMarginPoints = 54;

// A place along a line, from 26.6 pixels to the nearest pixel, as the string's glyphs are placed.
LONG InPixels(int64_t subpixels)
{
    return static_cast<LONG>((subpixels + 32) >> 6);
}

} // namespace

PageArea PageArea::Of(const qx::host::Job& job)
{
    const GDIINFO& info = job.GdiInfo();
    return {static_cast<LONG>(info.ulHorzRes), static_cast<LONG>(info.ulVertRes),
            SIZE{static_cast<LONG>(info.ulLogPixelsX), static_cast<LONG>(info.ulLogPixelsY)}};
}

LONG PageArea::Points(double points) const
{
    return std::max<LONG>(1, static_cast<LONG>(std::lround(points * resolution.cy / kPointsPerInch)));
}

qx::host::Image SourceBitmap(const RgbImage& image)
{
    qx::host::Image bitmap =
        qx::host::Image::ForOverwrite(static_cast<LONG>(image.width), static_cast<LONG>(image.height), BMF_24BPP);
    for (uint32_t y = 0; y < image.height; ++y)
        PutRgbRow(bitmap, y, image.Pixel(0, y));
    return bitmap;
}

RECTL FittedRect(const PageArea& area, uint32_t width, uint32_t height)
{
    // Compare the two aspect ratios in whole numbers: area.width / width vs area.height / height.
    const bool widthBound = int64_t{area.width} * height <= int64_t{area.height} * width;
    const LONG w = widthBound ? area.width : static_cast<LONG>(int64_t{area.height} * width / height);
    const LONG h = widthBound ? static_cast<LONG>(int64_t{area.width} * height / width) : area.height;
    const LONG left = (area.width - w) / 2;
    const LONG top = (area.height - h) / 2;
    return {left, top, left + std::max<LONG>(w, 1), top + std::max<LONG>(h, 1)};
}

void DrawImagePage(qx::host::Job& job, const PageArea& area, std::shared_ptr<const qx::host::Image> image)
{
    const RECTL fitted =
        FittedRect(area, static_cast<uint32_t>(image->width), static_cast<uint32_t>(image->height));
    job.StretchBlt(std::move(image), fitted);
}

TextStyle TextFileStyle(const PageArea& area)
{
    qx::host::FontSpec font;
    font.family = u"Courier New";
    font.emHeight = area.Points(10);
    // The printable area already leaves the sheet's edge; these margins add to it what a
    // text print has, within an eighth of the area on papers too small for them.
    const LONG across = std::min<LONG>(area.Points(kTextMarginPoints), area.width / 8);
    const LONG down = std::min<LONG>(area.Points(kTextMarginPoints), area.height / 8);
    return {font, font.emHeight * 6 / 5, {across, down, area.width - across, area.height - down}};
}

size_t LinesPerPage(const TextStyle& style)
{
    const LONG height = style.block.bottom - style.block.top;
    return static_cast<size_t>(std::max<LONG>(1, height / std::max<LONG>(1, style.lineHeight)));
}

void DrawTextPage(qx::host::Job& job, const std::vector<DrawnLine>& lines, const TextStyle& style)
{
    // The baseline sits an em below the top of its line.
    LONG baseline = style.block.top + style.font.emHeight;
    for (const DrawnLine& line : lines) {
        if (!line.letters.empty())
            job.TextOut(style.font, line.letters, {style.block.left, baseline}, kBlack);
        for (const DrawnLine::Mark& mark : line.marks)
            job.TextOut(style.font, std::u16string(1, mark.mark), {style.block.left + InPixels(mark.at), baseline},
                        kBlack);
        baseline += style.lineHeight;
    }
}

} // namespace qx::print
