/*
 * Gives a 24-bit image up to two treatments, each working on a copy and then redirecting the
 * caller's ImageBits to it. EnhanceImage has the plug-in write a new header and pixels into
 * storage; KestroImage then merges similar pixels, in that same storage when its enhanced argument
 * is true, or else in a fresh copy of the caller's pixels. Storage owns the bytes that image
 * points to afterwards, so it must outlive every use of image.
 */
#include "ddi/draw/image_effects.h"

#include <algorithm>
#include <cstring>

#include "ddi/ddi_job.h"
#include "ddi/ime_module.h"
#include "ddi/draw/kestro.h"
#include "inc/vd_api.h"

namespace ddi::draw {
namespace {

constexpr DWORD kEnhanceMode6 = 0x800000;
constexpr WORD kImageFlags = 0x40;
constexpr DWORD kKestroByThreshold = 0x200000;
constexpr DWORD kKestroAlways = 0x400000;
// The comparison is inclusive: 10 pixels wide or high is left alone, 11 is the first size
// enhanced.
constexpr LONG kSmallestEnhanced = 10;

// The job's enhancement object: made through the factory for one image, released after it.
class Enhancer {
public:
    explicit Enhancer(ImeModule& ime) : ime_(ime) {}
    // Clears the shared object pointer even when Open failed, so the module is not left pointing
    // at a released object.
    ~Enhancer()
    {
        if (api_ != nullptr)
            api_->Release();
        ime_.object = nullptr;
    }
    Enhancer(const Enhancer&) = delete;
    Enhancer& operator=(const Enhancer&) = delete;

    // Must succeed before the other two calls, which use api_ without a check. A missing factory
    // and a factory that returns null both end here as false.
    bool Open(const BYTE* bits, const VDImageDesc& source, const VDSettings& settings)
    {
        auto create = reinterpret_cast<PFN_VDApiCreate>(ime_.factory);
        api_ = create != nullptr ? create() : nullptr;
        ime_.object = api_;
        return api_ != nullptr && api_->Open(bits, &source, &settings) == 0;
    }
    bool OutputInfo(const RECT& rect, const VDImageDesc& destination, int32_t& workSize, VDImageDesc& output)
    {
        return api_->GetOutputInfo(&rect, &destination, &workSize, &output) == 0;
    }
    // Unlike the other plug-in calls, where 0 alone means success, this one fails on -1 alone.
    bool Process(const RECT& rect, const VDImageDesc& destination, BYTE* out, VDImageDesc& output)
    {
        return api_->Process(&rect, &destination, out, &output) != -1;
    }

private:
    ImeModule& ime_;
    VDApi* api_ = nullptr;
};

int ResolutionCode(WORD colourXRes)
{
    return colourXRes == 600 ? 1 : (colourXRes == 1200 ? 2 : 0);
}

// Rounds a row up to 4 bytes: 21 pixels give 63 + 3 = 66, cut to 64. The width must not be
// negative, since it is converted to an unsigned type first.
size_t RowBytes(int32_t width)
{
    return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
}

// The plug-in's copy path is the one whose work is the rectangle's own bytes; without tone
// correction it gives the rectangle's pixels unchanged. When the rectangle is the whole
// image, in the image's own row order and stride, the image is its own enhanced copy, and
// making it would only cost a page image of memory.
bool CopiesWholeImage(int mode, const ImageBits& image, const VDImageDesc& output, int32_t workSize)
{
    const BITMAPINFOHEADER& h = image.info->bmiHeader;
    // Counted without row padding, unlike imageSize: a 30 by 20 image has 1800 bytes here and 92 *
    // 20 = 1840 there. The 64-bit start keeps the product from overflowing.
    const int64_t wholeBytes = int64_t{h.biWidth} * h.biHeight * 3;
    return (mode & (kVDToneCorrection | kVDBothAnalyses)) == 0 && workSize == wholeBytes && image.srcX == 0 &&
           image.srcY == 0 && image.srcWidth == h.biWidth && image.srcHeight == h.biHeight &&
           output.width == h.biWidth && output.height == h.biHeight && h.biClrUsed == 0 &&
           static_cast<int64_t>(h.biSizeImage) == output.imageSize &&
           static_cast<int64_t>(RowBytes(h.biWidth)) * h.biHeight == output.imageSize;
}

// The bytes that pad each row to 4 bytes, which no step writes.
void ClearRowPadding(BYTE* bits, const VDImageDesc& output)
{
    const size_t used = static_cast<size_t>(output.width) * 3;
    const size_t stride = RowBytes(output.width);
    // If the plug-in's size does not cover padded rows, clearing at this stride would run past the
    // buffer.
    if (used == stride || stride * static_cast<size_t>(output.height) > static_cast<size_t>(output.imageSize))
        return;
    for (int32_t y = 0; y < output.height; ++y)
        std::memset(bits + stride * static_cast<size_t>(y) + used, 0, stride - used);
}

} // namespace

int EnhancementMode(const DeviceContext* dc)
{
    // This option wins: with both set the mode is 6, not 10.
    if ((dc->dwOptions & kEnhanceMode6) != 0)
        return 6;
    return (OptionFlags(*dc) & kImageFlags) != 0 ? 10 : 0;
}

bool EnhanceImage(DeviceContext* dc, WORD colourXRes, ImageBits& image, ImageStorage& storage)
{
    const int mode = EnhancementMode(dc);
    const BITMAPINFOHEADER& h = image.info->bmiHeader;
    DDIJobData* job = JobDataOf(dc);
    // The height test also turns away top-down bitmaps, whose height is negative.
    if (mode == 0 || h.biBitCount != 24 || h.biWidth <= kSmallestEnhanced || h.biHeight <= kSmallestEnhanced ||
        job == nullptr || job->ime == nullptr || !job->ime->Loaded() || image.bits == nullptr)
        return false;
    Enhancer enhancer(*job->ime);
    const VDImageDesc source{24, h.biWidth, h.biHeight, 24, static_cast<int32_t>(h.biSizeImage), 0};
    const VDSettings settings{{16, ResolutionCode(colourXRes), mode, 0}};
    if (!enhancer.Open(static_cast<const BYTE*>(image.bits), source, settings))
        return false;
    // Right and bottom lie one past the rectangle: a 21 by 15 part at 4, 3 gives 4, 3, 25, 18.
    const RECT rect{image.srcX, image.srcY, image.srcX + image.srcWidth, image.srcY + image.srcHeight};
    const VDImageDesc destination{24, image.destWidth, image.destHeight, 24, 0, 0};
    VDImageDesc output{};
    int32_t workSize = 0;
    // The order matters: OutputInfo fills output and workSize, and the sizes must be positive
    // before they are used to compute row strides and the size of the copy.
    if (!enhancer.OutputInfo(rect, destination, workSize, output) || output.width <= 0 || output.height <= 0 ||
        output.imageSize <= 0 || CopiesWholeImage(mode, image, output, workSize))
        return false;
    // Header and pixels share one block: 21 by 15 pixels take 40 + 64 * 15 = 1000 bytes.
    ImageStorage copy(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(output.imageSize));
    ClearRowPadding(copy.data() + sizeof(BITMAPINFOHEADER), output);
    BITMAPINFOHEADER header = h;
    header.biWidth = output.width;
    header.biHeight = output.height;
    header.biSizeImage = static_cast<DWORD>(output.imageSize);
    header.biClrUsed = 0;
    std::memcpy(copy.data(), &header, sizeof header);
    // A failure here drops only the local copy; image and storage have not been touched yet.
    if (!enhancer.Process(rect, destination, copy.data() + sizeof header, output))
        return false;
    storage = std::move(copy);
    image.info = reinterpret_cast<const BITMAPINFO*>(storage.data());
    image.bits = storage.data() + sizeof(BITMAPINFOHEADER);
    // The copy holds just the requested part, so the source now starts at its origin.
    image.srcX = 0;
    image.srcY = 0;
    image.srcWidth = static_cast<WORD>(output.width);
    image.srcHeight = static_cast<WORD>(output.height);
    return true;
}

void KestroImage(DeviceContext* dc, const DDIPage& page, ImageBits& image, WORD visibleWidth, WORD visibleHeight,
                 bool enhanced, ImageStorage& storage)
{
    const DWORD options = dc->dwOptions & (kKestroByThreshold | kKestroAlways);
    if (options == 0 || visibleWidth < 8 || visibleHeight < 4 || image.bits == nullptr)
        return;
    const WORD media = page.pageData.abPrivate.wMediaId;
    // The base tolerance for merging, before scale and resolution are applied.
    const LONG n = (media & 0x900) != 0 ? (page.pageData.abPrivate.wQuality == 0 ? 32 : 48) : 24;
    const LONG scale = std::max<LONG>(1, image.srcWidth != 0 ? image.destWidth / image.srcWidth : 1);
    // Enlarging lowers the threshold and resolution raises it: base 24 at double size and 600 dpi
    // gives 24 / 2 * 2 = 24. At 0 no pixels can merge.
    const LONG threshold = (n / scale) * (page.pageData.xResB / 300);
    // Applies even when the other option is set too. With base 24 at 300 dpi, scale 4 gives 6 and
    // runs, while scale 8 gives 3 and stops.
    if ((options & kKestroByThreshold) != 0 && threshold < n / 4)
        return;
    const BITMAPINFOHEADER& h = image.info->bmiHeader;
    LONG width = image.srcWidth;
    LONG height = image.srcHeight;
    // When only a part is drawn, the whole bitmap is filtered, because its rows have the bitmap's
    // stride and srcX and srcY must remain valid. A top-down height is negative and ends at the
    // next test.
    if (!enhanced && (h.biWidth != image.srcWidth || h.biHeight != image.srcHeight)) {
        width = h.biWidth;
        height = h.biHeight;
    }
    if (width <= 0 || height <= 0)
        return;
    const size_t stride = RowBytes(width);
    const size_t bytes = stride * static_cast<size_t>(height);
    if (!enhanced) {
        // The caller's bits stay as they came: the filter works on a copy.
        const auto* from = static_cast<const BYTE*>(image.bits);
        storage.assign(from, from + bytes);
        image.bits = storage.data();
    }
    // Writing is allowed because the bits lie in storage by now; a caller that passes enhanced
    // without that would have its own pixels changed.
    auto* bits = static_cast<BYTE*>(const_cast<void*>(image.bits));
    KestroRowBuffer buffer(width, 0, threshold);
    // Rows are changed only in full groups of four, so of 10 rows the last 2 stay as they were.
    for (LONG y = 0; y < height; ++y)
        buffer.PushRow(bits + stride * static_cast<size_t>(y));
}

} // namespace ddi::draw
