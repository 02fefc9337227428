// Where a picture lies on the screen and how screen points map onto its page.
#include <algorithm>
#include <cstdint>

#include "ddi/preview/preview_image.h"

namespace qx::preview {

namespace {

// The product is formed in 64 bits and divided last, so it cannot overflow a LONG and loses no
// fraction early. The denominator must not be 0, which PlaceImage checks before calling.
LONG Scale(LONG value, int64_t numerator, int64_t denominator)
{
    return static_cast<LONG>(value * numerator / denominator);
}

// The page's extent in 1/100 inch; 0 when the resolution is below 100 dpi.
DWORD PageHundredths(WORD pixels, WORD resolution)
{
    const WORD perHundredth = resolution / 100;
    return perHundredth == 0 ? 0 : pixels / perHundredth;
}

// A page no larger than the window pins the centre to half the window. Otherwise a centre too near
// the far edge is pulled back: 790 with a window of 200 on a page of 800 gives 800 - 100 - 1 =
// 699. The page is larger than the window by then, so the subtraction cannot wrap.
DWORD ClampCentre(DWORD centre, WORD window, DWORD page)
{
    const DWORD half = window / 2u;
    if (page <= window)
        return half;
    centre = std::max(centre, half);
    if (centre + half > page)
        centre = page - half - 1;
    return centre;
}

WORD PointToPage(WORD point, WORD viewSize, WORD pageSize, WORD resolution)
{
    // One division both scales to page pixels and turns them into hundredths: point 100 in a view
    // of 400, on 4800 pixels at 600 dpi, is 480000 / 2400 = 200.
    const DWORD divisor = DWORD{viewSize} * (resolution / 100u);
    return divisor == 0 ? WORD{0} : static_cast<WORD>(DWORD{point} * pageSize / divisor);
}

} // namespace

int32_t PreviewImage::PlaceImage(const RECT& paper, RECT& image) const
{
    const LONG width = paper.right - paper.left, height = paper.bottom - paper.top;
    const PreviewGeometry& g = geometry_;
    // Leaves before image is written, and keeps the divisions below from dividing by zero.
    if (width <= 0 || height <= 0 || g.paperWidth == 0 || g.paperHeight == 0)
        return 0;
    image.left = paper.left + Scale(width, g.printableLeft, g.paperWidth);
    image.top = paper.top + Scale(height, g.printableTop, g.paperHeight);
    image.right = image.left + Scale(g.pageWidth, width, g.paperWidth);
    image.bottom = image.top + Scale(g.pageHeight, height, g.paperHeight);
    // The overlap with the paper only decides the result; image keeps its unclipped edges.
    const LONG left = std::max(image.left, paper.left), right = std::min(image.right, paper.right);
    const LONG top = std::max(image.top, paper.top), bottom = std::min(image.bottom, paper.bottom);
    return left < right && top < bottom ? 1 : 0;
}

POINT PreviewImage::ToPaperUnits(WORD x, WORD y) const
{
    const PreviewGeometry& g = geometry_;
    const auto scale = [](WORD v, DWORD paper, DWORD largest) {
        // The product needs 64 bits; the quotient keeps only its low 16.
        return largest == 0 ? LONG{0} : static_cast<LONG>(static_cast<WORD>(uint64_t{v} * paper / largest));
    };
    return POINT{scale(x, g.paperWidth, g.largestWidth), scale(y, g.paperHeight, g.largestHeight)};
}

WORD PreviewImage::PointToPageX(WORD x, WORD width) const
{
    return PointToPage(x, width, geometry_.pageWidth, geometry_.resolutionX);
}

WORD PreviewImage::PointToPageY(WORD y, WORD height) const
{
    return PointToPage(y, height, geometry_.pageHeight, geometry_.resolutionY);
}

DWORD PreviewImage::PageWidthHundredths() const
{
    return PageHundredths(geometry_.pageWidth, geometry_.resolutionX);
}

DWORD PreviewImage::PageHeightHundredths() const
{
    return PageHundredths(geometry_.pageHeight, geometry_.resolutionY);
}

void PreviewImage::ClampZoomCentre(DWORD centre[2], WORD windowWidth, WORD windowHeight) const
{
    centre[0] = ClampCentre(centre[0], windowWidth, PageWidthHundredths());
    centre[1] = ClampCentre(centre[1], windowHeight, PageHeightHundredths());
}

} // namespace qx::preview
