// Building a preview picture: the page read back from the spool file and played into the
// picture at the scale of the job's largest paper, with the page's place on its paper.
#include <algorithm>

#include "ddi/ddi_job.h"
#include "ddi/ddi_page.h"
#include "ddi/page_backend.h"
#include "ddi/preview/preview_image.h"
#include "inc/vp_cap.h"

namespace qx::preview {

namespace {

constexpr DWORD kColourAdjustAt = 240;
// Paper lengths divided by this give inches: 20400 at 600 dots per inch is 20400 × 600 / 2400 =
// 5100 pixels.
constexpr DWORD kLargestPaperUnits = 2400;

bool Turned(SHORT rotation) { return rotation == 90 || rotation == 270; }

// Multiplies in 64 bits before dividing, so the product cannot wrap: 4800 of 5100 in a box of 300
// is 282. A zero denominator gives 0, which Create then refuses as a picture size.
WORD Scaled(DWORD value, DWORD numerator, DWORD denominator)
{
    return denominator == 0 ? WORD{0} : static_cast<WORD>(uint64_t{value} * numerator / denominator);
}

// A plane's clip of the zoom window (1/100 inch) in its own pixels, the division first.
KVRECT ClipOf(const PAGESTUFFtag& page, const WORD* zoom)
{
    // Whole pixels per 1/100 inch: at 600 dpi the factor is 6 and 250 becomes 1500; below 100 dpi
    // it is 0 and the clip is empty.
    const int perX = page.xRes / 100, perY = page.yRes / 100;
    return {static_cast<SHORT>(zoom[0] * perX), static_cast<SHORT>(zoom[1] * perY), static_cast<SHORT>(zoom[2] * perX),
            static_cast<SHORT>(zoom[3] * perY)};
}

} // namespace

// Keep the result in a named variable, since a discarded one unlocks at once. Without an owner it
// holds no mutex.
std::unique_lock<std::recursive_mutex> PreviewImage::Guard() const
{
    return owner_ != nullptr ? std::unique_lock(owner_->PictureLock()) : std::unique_lock<std::recursive_mutex>();
}

void PreviewImage::MarkKeep()
{
    const auto guard = Guard();
    keep_ = 1;
}

void PreviewImage::ClearKeep()
{
    const auto guard = Guard();
    keep_ = 0;
}

void PreviewImage::MarkBlank()
{
    const auto guard = Guard();
    state_ = ImageState::Blank;
}

ImageState PreviewImage::State() const
{
    const auto guard = Guard();
    return state_;
}

DWORD PreviewImage::Keep() const
{
    const auto guard = Guard();
    return keep_;
}

void PreviewImage::SetPageSkip(DWORD value)
{
    if (auto* page = dynamic_cast<DDIPage*>(page_); page != nullptr && pageNumber_ != 0)
        page->SetPageData(value);
}

// Needs a page already read back and known to be a DDIPage, as Build makes sure, since the cast
// here is unchecked. Without a present plane the old page size and resolution stay.
void PreviewImage::MeasurePage(DeviceContext* dc)
{
    auto& page = *static_cast<DDIPage*>(page_);
    const PUBLICPAGEDATA& pd = page.pageData;
    PreviewGeometry g = geometry_;
    if (const RenderPlane* plane = page.colour.Present() ? &page.colour : page.black.Present() ? &page.black : nullptr) {
        const PAGESTUFFtag& stuff = plane->page;
        const bool rotated = page.Rotated();
        // A rotated page swaps its rows with its width, and the two resolutions with them.
        g.pageWidth = rotated ? stuff.wRows : static_cast<WORD>(stuff.sWidth);
        g.pageHeight = rotated ? static_cast<WORD>(stuff.sWidth) : stuff.wRows;
        g.resolutionX = static_cast<WORD>(rotated ? stuff.yRes : stuff.xRes);
        g.resolutionY = static_cast<WORD>(rotated ? stuff.xRes : stuff.yRes);
    }
    // Zeroed so that a device context without capabilities gives a paper size of 0. The lookup
    // comes after the resolution, which it takes as input.
    PAPERFORMAT format{};
    const WORD options = ddi::OptionFlags(*dc);
    if (dc->pCapabilities != nullptr)
        dc->pCapabilities->GetPaperFormat(&format, pd.wPaperId, g.resolutionX, g.resolutionY, 1,
                                          pd.abPrivate.wCustomWidth, pd.abPrivate.wCustomHeight, (options >> 14) & 1,
                                          (options >> 15) & 1);
    const bool turned = Turned(format.sPortraitRotation);
    g.paperWidth = turned ? format.dwHeight : format.dwWidth;
    g.paperHeight = turned ? format.dwWidth : format.dwHeight;
    if (ddi::LayoutWord(*dc) == kLayoutBooklet) {
        // Booklet slots with an odd index start halfway down the paper; without an owner the page
        // counts as even.
        const bool odd = owner_ != nullptr && owner_->IndexOfRecord(this) % 2 != 0;
        g.printableLeft = format.wMinLeftMargin;
        g.printableTop = odd ? g.paperHeight / 2
                             : DWORD{format.wBottomMargin} + format.wMinTopMargin - format.wTopMargin;
    } else if (turned && format.sLandscapeRotation == 270) {
        // The margins turn with the paper: at 270 its top margin lies on the left, at 90 its
        // bottom margin does.
        g.printableLeft = format.wTopMargin, g.printableTop = format.wRightMargin;
    } else if (turned) {
        g.printableLeft = format.wBottomMargin, g.printableTop = format.wLeftMargin;
    } else {
        g.printableLeft = format.wLeftMargin, g.printableTop = format.wTopMargin;
    }
    g.largestWidth = static_cast<DWORD>(uint64_t{dc->adwBackEnd1583[0]} * g.resolutionX / kLargestPaperUnits);
    g.largestHeight = static_cast<DWORD>(uint64_t{dc->adwBackEnd1583[1]} * g.resolutionY / kLargestPaperUnits);
    geometry_ = g;
    // The palette is borrowed, and Create passes the pointer on, so it must stay valid until the
    // last band.
    colour_ = {DevmodeField<DWORD>(*dc, kColourAdjustAt), pd.abPrivate.wColorMode,
               reinterpret_cast<const BYTE*>(pd.palette)};
}

int32_t PreviewImage::Build(DeviceContext* dc, const WORD* zoomRect, const WORD box[4])
{
    if (pageNumber_ == 0) {
        MarkBlank();
        return 1;
    }
    auto* page = dynamic_cast<DDIPage*>(page_);
    if (dc == nullptr || page == nullptr || page->unspoolFile == nullptr)
        return 0;
    dc->pCurrentPage = page;
    // MeasurePage works from the page data read back here, so it cannot come earlier.
    if (page->UnspoolPage(page->unspoolFile, dc, page->unspoolStart, page->unspoolLength) < 0)
        return 0;
    ddi::SetPlayback(page->pageData, 0);
    MeasurePage(dc);
    const auto boxWidth = static_cast<WORD>(box[2] - box[0]), boxHeight = static_cast<WORD>(box[3] - box[1]);
    // Set before RenderPreview, because Create takes these as the upper limits of the picture
    // size.
    geometry_.imageWidth = Scaled(geometry_.pageWidth, boxWidth, geometry_.largestWidth);
    geometry_.imageHeight = Scaled(geometry_.pageHeight, boxHeight, geometry_.largestHeight);
    KVRECT clips[2]{};
    const KVRECT* colourClip = nullptr;
    const KVRECT* blackClip = nullptr;
    if (zoomRect != nullptr) {
        if (page->colour.Present())
            colourClip = &(clips[0] = ClipOf(page->colour.page, zoomRect));
        if (page->black.Present())
            blackClip = &(clips[1] = ClipOf(page->black.page, zoomRect));
    }
    const int32_t status = page->RenderPreview(dc, this, colourClip, blackClip);
    // Closed whether or not the playing succeeded.
    page->ClosePage(dc, 0);
    return status >= 0 ? 1 : 0;
}

} // namespace qx::preview
