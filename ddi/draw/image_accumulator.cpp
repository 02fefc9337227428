/*
 * Collects unscaled 24-bit image bands with matching draw settings, so that one tone correction
 * can be worked out for them together. AddBand writes the pixels to a temporary file, adds them to
 * the ToneAnalysis histograms and notes the band's place; an image that does not go with the
 * pending bands first causes a Flush. Flush calls Analyse, lets DrawBands read the file back in
 * band order and draw, then clears the state. When AddBand returns false, the caller still has the
 * image to draw. Finish must come before destruction, because the destructor drops undrawn bands.
 */
#include "ddi/draw/image_accumulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ddi/draw/draw_job.h"
#include "ddi/draw/drawmode.h"
#include "ddi/draw/marking.h"

namespace ddi::draw {
namespace {

constexpr DWORD kNoAccumulatorOption = 0x1000;
constexpr WORD kAccumulableImageFlags = 0x40;
constexpr WORD kNoAccumulationFlags = 0x80 | 0x400;
constexpr DWORD kMinimumPixels = 64;
constexpr float kMaxDeviation = 70.0f;

DWORD DibRowBytes(LONG width, WORD bits)
{
    // Rows are padded to whole 32-bit units: 10 pixels of 24 bits are 240 bits, which round up to
    // 8 units or 32 bytes.
    return ((static_cast<DWORD>(width) * bits + 31) / 32) * 4;
}

// The range starts reversed, lowest above highest, so the first level found replaces both ends.
struct Statistics {
    float mean = 0;
    float deviation = 0;
    int lowest = 255;
    int highest = 0;
};

// `count` must be the sum of the histogram and more than 1, since the variance is divided by count
// - 1. Analyse ensures this by turning away fewer than 64 pixels.
Statistics Measure(const std::array<DWORD, 256>& h, DWORD count)
{
    Statistics s;
    double sum = 0;
    for (int i = 0; i < 256; ++i)
        sum += static_cast<double>(h[i]) * i;
    s.mean = static_cast<float>(sum / count);
    float squares = 0;
    for (int i = 0; i < 256; ++i) {
        const float d = static_cast<float>(i) - s.mean;
        // The factor 0.01 here and the 10 after the square root cancel out; they only keep the
        // float sum smaller.
        squares += 0.01f * d * d * static_cast<float>(h[i]);
    }
    s.deviation = std::sqrt(squares / static_cast<float>(count - 1)) * 10.0f;
    for (int i = 0; i < 256; ++i)
        if (h[i] != 0) {
            s.lowest = std::min(s.lowest, i);
            s.highest = std::max(s.highest, i);
        }
    return s;
}

} // namespace

void ToneAnalysis::Reset()
{
    count = 0;
    for (auto& h : histograms)
        h.fill(0);
    // Identity tables: a level that Analyse does not rewrite maps to itself.
    for (auto& t : tables)
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<BYTE>(i);
    used = false;
}

void ToneAnalysis::Add(const BYTE* bits, LONG width, LONG height)
{
    // The same padding as DibRowBytes gives for 24 bits: 10 pixels make (30 + 3) / 4 * 4 = 32
    // bytes. The full bitmap width is measured, even if the band shows only part of it.
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) / 4 * 4;
    for (LONG y = 0; y < height; ++y) {
        const BYTE* p = bits + size_t{stride} * y;
        for (LONG x = 0; x < width; ++x, p += 3) {
            const BYTE b = p[0], g = p[1], r = p[2];
            // The weights add up to 1000, so the luminance of white is exactly 255 and the index
            // stays within the histogram.
            ++histograms[0][(587 * g + 299 * r + 114 * b) / 1000];
            ++histograms[1][r];
            ++histograms[2][g];
            ++histograms[3][b];
        }
    }
    count += static_cast<DWORD>(width) * static_cast<DWORD>(height);
    used = true;
}

bool ToneAnalysis::Analyse()
{
    if (count < kMinimumPixels)
        return false;
    Statistics s[4];
    for (int i = 0; i < 4; ++i)
        s[i] = Measure(histograms[i], count);
    const float sdY = s[0].deviation;
    // Luminance that is already spread this widely gets no correction. The test also keeps the
    // factor kMaxDeviation - sdY below from turning negative.
    if (sdY > kMaxDeviation)
        return false;
    float gain[3];
    // A channel that varies less than the luminance is stretched less. With sdY = 40 and a channel
    // deviation of 26, the gain is 1 - 14/70 = 0.8; equal deviations give 1.
    for (int c = 0; c < 3; ++c)
        gain[c] = std::clamp(1.0f - (sdY - s[c + 1].deviation) * (1.0f / kMaxDeviation), 0.0f, 2.0f);
    // A channel counts as clipped when more than one pixel in 800 sits at level 0 or 255: for
    // 80000 pixels, more than 100.
    const DWORD n = static_cast<DWORD>(count * 0.00125);
    bool clipped = false;
    for (int c = 1; c <= 3; ++c)
        clipped = clipped || histograms[c][0] > n || histograms[c][255] > n;
    int lo = s[0].lowest;
    int hi = s[0].highest;
    if (!clipped) {
        const DWORD m = std::max({histograms[1][255], histograms[2][255], histograms[3][255]});
        // Not being clipped limits m to count / 800, so t stays between 0.00375 and 0.005.
        const double t = 0.005 - static_cast<double>(m) / count;
        std::array<double, 256> cumulative{};
        double running = 0;
        for (int j = 0; j < 256; ++j)
            cumulative[j] = running += histograms[0][j];
        lo = 0;
        // The two walks find the levels that cut off a share t at each end. With 100000 pixels and
        // m = 0, `lo` is the first level with at least 500 pixels at or below it, and `hi` the
        // last with at most 99500.
        while (lo < 255 && cumulative[lo] < count * t)
            ++lo;
        hi = 255;
        while (hi > 0 && cumulative[hi] > count * (1.0 - t))
            --hi;
    }
    float strength;
    const int spread = static_cast<int>(std::fabs(s[2].deviation - s[3].deviation)) +
                       static_cast<int>(std::fabs(s[1].deviation - s[2].deviation)) +
                       static_cast<int>(std::fabs(s[1].deviation - s[3].deviation));
    // Clipped images, and those of medium brightness whose channels spread very differently, get a
    // small fixed strength that does not depend on `lo` and `hi`.
    if (clipped || (spread > 35 && static_cast<int>(std::fabs(128.0f - s[0].mean)) < 35)) {
        strength = 0.0625f;
    } else {
        // Nearly every pixel on one luminance value: the percentile points meet.
        const int distance = std::max(1, hi - lo);
        // The ratio is an integer division: a range of 230 over a distance of 100 counts as 2.
        // With sdY = 40 the strength is then 2 × 30 × 0.01 = 0.6.
        strength = static_cast<float>((s[0].highest - s[0].lowest) / distance) * (kMaxDeviation - sdY) * 0.01f;
    }
    for (int c = 0; c < 3; ++c)
        for (int v = s[c + 1].lowest; v <= s[c + 1].highest; ++v) {
            // Levels are pushed away from the channel's mean. With mean 100, strength 0.5 and gain
            // 1, level 150 becomes 175 and level 40 becomes 10; results beyond 0 to 255 are
            // clamped. Table c belongs to histogram c + 1, since histogram 0 is luminance.
            const float value = static_cast<float>(v) + strength * gain[c] * (static_cast<float>(v) - s[c + 1].mean);
            tables[c][v] = static_cast<BYTE>(std::clamp(static_cast<int>(value), 0, 255));
        }
    used = true;
    return true;
}

bool ImageAccumulatorAllowed(const DeviceContext* dc)
{
    const WORD flags = OptionFlags(*dc);
    return (dc->dwOptions & kNoAccumulatorOption) == 0 && (flags & kAccumulableImageFlags) != 0 && (flags & kNoAccumulationFlags) == 0;
}

ImageAccumulator::ImageAccumulator(DeviceContext* dc) : dc_(dc)
{
    dc_->adwBackEnd1549[0] = 0;
    dc_->adwBackEnd1549[1] = 0;
}

// Only the file is removed here. Bands still pending are not drawn.
ImageAccumulator::~ImageAccumulator()
{
    if (file_ != nullptr)
        file_->DeleteTheFile();
}

// A band must be drawn at its own size, cover the full height of its bitmap and take its columns
// from within the bitmap's width. The fixed 24-bit uncompressed layout is what ToneAnalysis::Add
// relies on to read the pixels.
bool ImageAccumulator::Eligible(const ImageCall& image) const
{
    const BITMAPINFOHEADER& h = image.info->bmiHeader;
    return image.srcY == 0 && image.destWidth == image.srcWidth && image.destHeight == image.srcHeight &&
           static_cast<LONG>(image.srcHeight) == h.biHeight && image.srcWidth != 0 && image.srcHeight != 0 &&
           h.biCompression == BI_RGB && h.biBitCount == 24 && image.drawMode != nullptr &&
           StretchBltMode(*image.drawMode) == 1 && image.get == 0 && image.flag == 0 && image.bits != nullptr &&
           h.biWidth > 0 && static_cast<LONG>(image.srcX) + image.srcWidth <= h.biWidth;
}

// Compares with the values kept from the first pending band, so it has meaning only while bands
// are pending. It reads image.drawMode without a null test, which Eligible must have made first.
bool ImageAccumulator::SameKind(const ImageCall& image) const
{
    const BITMAPINFOHEADER& h = image.info->bmiHeader;
    const DRAWMODE& m = *image.drawMode;
    return h.biPlanes == picture_.biPlanes && h.biBitCount == picture_.biBitCount &&
           h.biClrUsed == picture_.biClrUsed && h.biClrImportant == picture_.biClrImportant &&
           m.Rop2 == drawMode_.Rop2 && m.bkMode == drawMode_.bkMode && m.bkColor == drawMode_.bkColor &&
           m.TextColor == drawMode_.TextColor && LbkColor(m) == LbkColor(drawMode_) &&
           LTextColor(m) == LTextColor(drawMode_) && image.rop3 == rop3_ && image.brush == brush_;
}

bool ImageAccumulator::Touches(const ImageCall& image) const
{
    const int x0 = image.destX, x1 = image.destX + image.destWidth;
    const int y0 = image.destY, y1 = image.destY + image.destHeight;
    const bool xs = x0 <= areaX_ + areaW_ && areaX_ <= x1;
    const bool ys = y0 <= areaY_ + areaH_ && areaY_ <= y1;
    return xs || ys;
}

bool ImageAccumulator::Store(const ImageCall& image, DWORD bytes)
{
    // The file is created with the first band of a group and then shared by the rest. It is kept
    // only if its handle is above zero, so a failed creation is tried again with the next band.
    if (file_ == nullptr) {
        auto file = std::make_unique<TempFile>(static_cast<WORD>(kTempFileCreateMode | kTempFileDefaultChain), u"dib",
                                               nullptr, nullptr);
        if (file->GetFileHandle() <= 0)
            return false;
        file_ = std::move(file);
    }
    return file_->WriteTheFile(image.bits, bytes) == bytes;
}

bool ImageAccumulator::AddBand(const ImageCall& image)
{
    const bool eligible = Eligible(image);
    // `eligible` is tested first so that SameKind never sees a null draw mode. Flushing before the
    // new image is handled keeps the drawing order: the earlier bands reach the page first.
    if (!bands_.empty() && (!eligible || !SameKind(image) || !Touches(image)))
        Flush();
    if (!eligible)
        return false;
    const BITMAPINFOHEADER& h = image.info->bmiHeader;
    const DWORD bytes = DibRowBytes(h.biWidth, h.biBitCount) * static_cast<DWORD>(h.biHeight) * h.biPlanes;
    // The band goes to the file first: one that cannot be kept is drawn now.
    if (!Store(image, bytes))
        return false;
    // The first band sets the draw mode, raster operation and brush for the group. Later bands
    // only widen the area.
    if (bands_.empty()) {
        drawMode_ = *image.drawMode;
        rop3_ = image.rop3;
        brush_ = image.brush;
        areaX_ = image.destX;
        areaY_ = image.destY;
        areaW_ = image.destWidth;
        areaH_ = image.destHeight;
        picture_ = h;
    } else {
        // The area becomes the smallest rectangle around both: x 0 to 100 joined with x 100 to 150
        // gives left 0 and width 150.
        const int left = std::min<int>(areaX_, image.destX);
        const int top = std::min<int>(areaY_, image.destY);
        const int right = std::max<int>(areaX_ + areaW_, image.destX + image.destWidth);
        const int bottom = std::max<int>(areaY_ + areaH_, image.destY + image.destHeight);
        areaX_ = static_cast<SHORT>(left);
        areaY_ = static_cast<SHORT>(top);
        areaW_ = static_cast<WORD>(right - left);
        areaH_ = static_cast<WORD>(bottom - top);
        picture_.biWidth = areaW_;
        picture_.biHeight = areaH_;
        picture_.biSizeImage = ((DWORD{areaW_} + 1) * areaH_ * 3) & ~3u;
    }
    analysis_.Add(static_cast<const BYTE*>(image.bits), h.biWidth, h.biHeight);
    bands_.push_back({image.destX, image.destY, image.srcX, image.srcY, image.srcWidth, image.srcHeight, h, bytes});
    return true;
}

// Each band is drawn from its own source corner: a band may be a part of a wider bitmap.
int32_t ImageAccumulator::DrawBands(bool corrected)
{
    DDIJobData* job = JobDataOf(dc_);
    DDIPage* page = job != nullptr ? job->currentPage : nullptr;
    int32_t status = 0;
    std::vector<BYTE> bits;
    for (const Band& band : bands_) {
        bits.resize(band.bytes);
        // Bands are read back one after another by their stored sizes, so bands_ must stay in the
        // order in which they were written.
        if (file_->ReadTheFile(bits.data(), band.bytes) != band.bytes) {
            status = kDDIFault;
            continue;
        }
        if (corrected)
            for (size_t i = 0; i + 2 < bits.size(); i += 3) {
                bits[i] = analysis_.tables[2][bits[i]];
                bits[i + 1] = analysis_.tables[1][bits[i + 1]];
                bits[i + 2] = analysis_.tables[0][bits[i + 2]];
            }
        // Without a current page the bands are still read but not drawn, and that alone is no
        // error.
        if (page == nullptr)
            continue;
        BITMAPINFO info{};
        info.bmiHeader = band.header;
        // Each band gets its own copy, so a change made during one drawing call does not reach the
        // next band.
        DRAWMODE mode = drawMode_;
        const ImageCall call{band.destX, band.destY, static_cast<SHORT>(band.width), static_cast<SHORT>(band.height),
                             band.srcX, band.srcY, band.width, band.height, bits.data(), &info, rop3_, brush_, &mode,
                             nullptr, 0, nullptr, 0};
        // A failed band is noted in the status, and the remaining ones are still drawn.
        if (DDIMarkImage(*page, dc_, call) == 0)
            status = kDDIFault;
    }
    return status;
}

int32_t ImageAccumulator::Flush()
{
    if (bands_.empty())
        return 0;
    ++flushed_;
    // The analysis must come before drawing, since it fills the tables that DrawBands applies. If
    // it declines, the bands are drawn with their pixels unchanged.
    const bool corrected = analysis_.Analyse();
    if (corrected)
        ++corrected_;
    int32_t status = 0;
    if (file_ != nullptr && file_->ReOpenTheFile(0))
        status = DrawBands(corrected);
    if (file_ != nullptr)
        file_->DeleteTheFile();
    file_.reset();
    picture_ = {};
    // An empty list is what marks a new group, so the old draw mode, brush and area can stay until
    // the next first band overwrites them.
    bands_.clear();
    if (analysis_.used)
        analysis_.Reset();
    // An error already recorded is kept; a later one does not replace it.
    if (status < 0 && dc_->lLastError >= 0)
        dc_->lLastError = status;
    return status;
}

void ImageAccumulator::Finish()
{
    // The last flush can still raise both counters, so they are stored in the device context only
    // afterwards.
    Flush();
    dc_->adwBackEnd1549[0] = flushed_;
    dc_->adwBackEnd1549[1] = corrected_;
}

} // namespace ddi::draw
