/*
 * Carries the drawing calls of a job to the classifier in the scan pass and to the marking code
 * otherwise. Both entry points first settle the cases with nothing to draw, then reduce the pen,
 * brush or image rectangle to what takes part, move the coordinates into the current cell and hand
 * the result on. The caller's draw mode, points and clip rectangle are changed in place on the way
 * and put back before returning. An error stored in the device context makes later calls return 0.
 * Image bands may wait in an accumulator, which Output flushes before it draws.
 */
#include "ddi/draw/win16.h"

#include <algorithm>
#include <memory>
#include <new>

#include "ddi/draw/classify.h"
#include "ddi/draw/draw_job.h"
#include "ddi/draw/drawmode.h"
#include "ddi/draw/image_accumulator.h"
#include "ddi/draw/marking.h"
#include "ddi/page_backend.h"
#include "inc/ddi_profiler.h"

namespace ddi::draw {
namespace {

constexpr WORD kRop2Black = 1;
constexpr WORD kRop2Not = 6;
constexpr WORD kRop2NoOp = 11;
constexpr WORD kRop2White = 16;
constexpr WORD kProfilerStretchDIB = 0;
constexpr WORD kLayoutKeepsZero = 64;
constexpr DWORD kClipToCell = 4;

WORD ProfilerCounter(WORD style)
{
    // The scan begin and end styles share the scanline counter, so suppressing scanlines drops
    // their brackets too.
    switch (style) {
    case kStyleScanlines: case kStyleScanBegin: case kStyleScanEnd: return 1;
    case kStyleRectangle: return 2;
    case kStylePolyline: return 3;
    case kStyleWidePolyline: return 4;
    case kStyleWindingPolygon: case kStyleAlternatePolygon: return 5;
    default: return 6;
    }
}

// Counts the call; true when the profiler suppresses its class.
bool Suppressed(DeviceContext* dc, WORD counter, bool count)
{
    // `count` is false for the scan brackets, which keeps a run of scanlines from being counted
    // for its begin and end as well; the suppression is looked up either way.
    if (count && dc->pPageData != nullptr)
        ChangeBackEnd(*dc->pPageData, [&](PageBackEnd& part) { DDIProfiler::IncrementCount(counter, part.profiler); });
    return DDIProfiler::SCFunc(counter) != 0;
}

// Moves coordinates into the current cell or tile, and back; a clip rectangle clamped to
// the cell limit gets its own values back.
class LayoutShift {
public:
    LayoutShift(DeviceContext* dc, KVRECT* clip, const void* points) : clip_(clip)
    {
        const DDIJobData& job = *JobDataOf(dc);
        const DrawingShift shift = DrawingShiftOf(*dc);
        dx_ = static_cast<SHORT>(shift.x);
        dy_ = static_cast<SHORT>(shift.y);
        // A clip that is the same memory as the points is left alone, since Points already moves
        // it and it would be shifted twice.
        if (clip_ != nullptr && clip_ != points && (dx_ != 0 || dy_ != 0 || (job.layoutFlags & kClipToCell) != 0)) {
            saved_ = *clip_;
            Move(*clip_, 1);
            if ((job.layoutFlags & kClipToCell) != 0 &&
                (clip_->right > static_cast<SHORT>(dc->cxCell) || clip_->bottom > static_cast<SHORT>(dc->cyCell))) {
                clip_->right = static_cast<SHORT>(dc->cxCell);
                clip_->bottom = static_cast<SHORT>(dc->cyCell);
            }
            clipMoved_ = true;
        }
    }
    ~LayoutShift()
    {
        // The saved copy is put back instead of subtracting the shift, because clamping to the
        // cell cannot be undone by arithmetic.
        if (clipMoved_)
            *clip_ = saved_;
    }
    LayoutShift(const LayoutShift&) = delete;
    LayoutShift& operator=(const LayoutShift&) = delete;

    // Called with sign 1 before drawing and -1 after it, with the same style and count, so that
    // the caller's array ends up unchanged.
    void Points(WORD style, WORD count, KVPOINT* points, int sign) const
    {
        if (points == nullptr || (dx_ == 0 && dy_ == 0))
            return;
        for (WORD i = 0; i < count; ++i) {
            // For scanlines the first point carries the row in y, and each later point holds two
            // horizontal positions, the ends of a segment. That is why its y moves by dx_ and not
            // by dy_.
            if (style == kStyleScanlines) {
                if (i == 0) {
                    points[0].y = Add(points[0].y, dy_, sign);
                } else {
                    points[i].x = Add(points[i].x, dx_, sign);
                    points[i].y = Add(points[i].y, dx_, sign);
                }
            } else {
                points[i].x = Add(points[i].x, dx_, sign);
                points[i].y = Add(points[i].y, dy_, sign);
            }
        }
    }
    SHORT X(SHORT x) const { return Add(x, dx_, 1); }
    SHORT Y(SHORT y) const { return Add(y, dy_, 1); }

private:
    // The sum wraps in 16 bits, and the opposite sign brings the old value back: 32760 + 20
    // becomes -32756, and -32756 - 20 becomes 32760 again.
    static SHORT Add(SHORT value, int delta, int sign) { return static_cast<SHORT>(value + sign * delta); }
    void Move(KVRECT& r, int sign) const
    {
        r.left = Add(r.left, dx_, sign);
        r.right = Add(r.right, dx_, sign);
        r.top = Add(r.top, dy_, sign);
        r.bottom = Add(r.bottom, dy_, sign);
    }

    KVRECT* clip_;
    KVRECT saved_{};
    bool clipMoved_ = false;
    int dx_ = 0;
    int dy_ = 0;
};

// Decides whether a patterned brush paints in pure black and white. One-bit patterns and hatches
// take their colours from the draw mode, so its text and background colours must be black and
// white in either order. A pattern of three 8-bit planes must instead have one value, 0 or 255,
// throughout its first 8 × 8 pixels.
bool BlackAndWhitePattern(const DDIBrush* brush, const DRAWMODE* mode)
{
    if (brush == nullptr || mode == nullptr)
        return false;
    const bool oneBit = brush->style == kBrushHatchedStyle ||
                        (brush->style == kBrushPatternStyle && brush->pattern != nullptr &&
                         brush->pattern->desc.bmPlanes == 1 && brush->pattern->desc.bmBitsPixel == 1);
    if (oneBit)
        return (mode->TextColor == kWhite && mode->bkColor == 0) || (mode->TextColor == 0 && mode->bkColor == kWhite);
    if (brush->style != kBrushPatternStyle || brush->pattern == nullptr || brush->pattern->desc.bmPlanes != 3 ||
        brush->pattern->desc.bmBitsPixel != 8)
        return false;
    const BITMAP_DESC& d = brush->pattern->desc;
    const BYTE first = d.bmBits[0];
    if (first != 0 && first != 255)
        return false;
    for (WORD y = 0; y < std::min<WORD>(8, d.bmHeight); ++y)
        for (WORD x = 0; x < std::min<WORD>(8, d.bmWidth); ++x)
            for (int plane = 0; plane < 3; ++plane)
                if (d.bmBits[(size_t{y} * 3 + plane) * d.bmWidthBytes + x] != first)
                    return false;
    return true;
}

// Splits one primitive into separate marks: a white background for the pattern case, then the fill
// without the pen, then the outline without the brush. The outline goes last so that the fill
// cannot cover it. Draw calls this with a non-null brush.
WORD MarkWithOpaqueBackground(DDIPage& page, DeviceContext* dc, Primitive p, bool patternCase)
{
    DrawJob* job = DrawJobOf(dc);
    WORD result = 1;
    if (patternCase) {
        DDIBrush white;
        const LogBrush logical{kBrushSolidStyle, kWhite, 0, 0, nullptr};
        // The white brush lives on the stack, so it is realized and deleted around the single mark
        // that uses it.
        RealizeObject(dc, kObjectBrush, &logical, &white);
        Primitive background = p;
        background.pen = nullptr;
        background.brush = &white;
        result = DDIMarkOutput(page, dc, background);
        RealizeObject(dc, kDeleteBrush, &white, nullptr);
    }
    (void)job;
    Primitive fill = p;
    fill.pen = nullptr;
    result = DDIMarkOutput(page, dc, fill);
    if (p.pen != nullptr) {
        Primitive outline = p;
        outline.brush = nullptr;
        result = DDIMarkOutput(page, dc, outline);
    }
    return result;
}

WORD Draw(DeviceContext* dc, DDIPage& page, const Primitive& p)
{
    DDIJobData& job = *JobDataOf(dc);
    // The scan pass classifies and marks nothing; its result is the classifier's.
    if (job.scanPass != 0)
        return DDIClassifyOutput(&page, dc, p.style, p.count, p.points, p.pen, p.brush, p.drawMode, p.clip, p.counts,
                                 nullptr);
    if ((DDIOptionByte(dc) & kOptionClassifyWhileMarking) != 0)
        DDIClassifyOutput(&page, dc, p.style, p.count, p.points, p.pen, p.brush, p.drawMode, p.clip, p.counts, nullptr);
    // The mask leaves the top byte of the colour out of the comparison with white.
    const bool whitePen = p.pen != nullptr && (p.pen->pen.colour & 0xFFFFFF) == kWhite;
    const bool whiteBrush =
        p.brush != nullptr && p.brush->style == kBrushSolidStyle && (p.brush->colour & 0xFFFFFF) == kWhite;
    // The white background is needed just where an opaque copy would show it; other raster
    // operations or a transparent background keep the single mark.
    const bool patternCase = BlackAndWhitePattern(p.brush, p.drawMode) && p.drawMode != nullptr &&
                             DDIRop2Copies(p.drawMode->Rop2) && p.drawMode->bkMode == kOpaque;
    if ((p.pen != nullptr && p.brush != nullptr && (whitePen || whiteBrush)) || patternCase)
        return MarkWithOpaqueBackground(page, dc, p, patternCase);
    return DDIMarkOutput(page, dc, p);
}

void FlushAccumulator(DeviceContext* dc)
{
    // Bands gathered earlier must reach the page before the next drawing, or they would later
    // cover it.
    DrawJob* job = DrawJobOf(dc);
    if (job != nullptr && job->accumulator != nullptr)
        job->accumulator->Flush();
}

// A stored error wins over the result, even a non-zero one. A zero result without a stored error
// is recorded as kDDIFault.
WORD Finish(DeviceContext* dc, WORD result)
{
    if (dc->lLastError < 0)
        return 0;
    if (result == 0)
        dc->lLastError = kDDIFault;
    return result;
}

} // namespace

WORD Output(DeviceContext* dc, WORD style, WORD count, KVPOINT* points, DDIPen* pen, DDIBrush* brush,
            DRAWMODE* drawMode, KVRECT* clip, const _tagKVPENSTYLE* penStyle)
{
    DDIJobData* job = JobDataOf(dc);
    if (job == nullptr)
        return 0;
    const WORD savedBkMode = drawMode != nullptr ? drawMode->bkMode : 0;
    const bool countable = style != kStyleScanBegin && style != kStyleScanEnd;
    // Comes before the pass and page checks, so calls are counted even when there is nowhere to
    // draw them.
    if (Suppressed(dc, ProfilerCounter(style), countable))
        return 1;
    if (job->passCounter == 0 || job->currentPage == nullptr)
        return 1;
    if (dc->lLastError < 0)
        return 0;
    FlushAccumulator(dc);
    if (drawMode != nullptr) {
        const WORD rop2 = drawMode->Rop2;
        // These four operations do not use the pen or brush colour. Without both, the no-op ends
        // at the empty check below, while the other three still change the page and go on.
        if (rop2 == kRop2Black || rop2 == kRop2Not || rop2 == kRop2NoOp || rop2 == kRop2White)
            pen = nullptr, brush = nullptr;
        // Hatched brushes keep the caller's mode, since the space between their lines may be
        // transparent.
        if (brush != nullptr && brush->style != kBrushHatchedStyle)
            drawMode->bkMode = kOpaque;
    }
    const bool line = style == kStylePolyline || style == kStyleWidePolyline;
    // Every return from here on goes through this, because the caller's draw mode may have been
    // changed above.
    auto restore = [&](WORD result) {
        if (drawMode != nullptr)
            drawMode->bkMode = savedBkMode;
        return result;
    };
    if (pen != nullptr && pen->pen.style == kPenNull) {
        if (line)
            return restore(1);
        pen = nullptr;
    }
    if (brush != nullptr && brush->style == kBrushNullStyle) {
        // Scanlines are painted with the brush, so a null brush leaves nothing to draw even when a
        // pen is given.
        if (style == kStyleScanlines)
            return restore(1);
        brush = nullptr;
    }
    if (style == kStyleScanlines && brush != nullptr)
        pen = nullptr;
    // Lines have no interior. Dropping the brush also takes back the opaque mode set for it, so
    // gaps in a styled line follow the caller's mode.
    if (line) {
        brush = nullptr;
        if (drawMode != nullptr)
            drawMode->bkMode = savedBkMode;
    }
    // With neither pen nor brush, just black, white and inversion still have an effect; all else
    // counts as done.
    if (pen == nullptr && brush == nullptr &&
        (drawMode == nullptr ||
         (drawMode->Rop2 != kRop2Black && drawMode->Rop2 != kRop2Not && drawMode->Rop2 != kRop2White)))
        return restore(1);
    WORD result;
    {
        // The block ends the shift's life before the result is evaluated, which restores the clip.
        // The points need the explicit second call.
        const LayoutShift shift(dc, clip, points);
        shift.Points(style, count, points, 1);
        result = Draw(dc, *job->currentPage, {style, count, points, pen, brush, drawMode, clip, penStyle, nullptr});
        shift.Points(style, count, points, -1);
    }
    return restore(Finish(dc, result));
}

WORD StretchDIBitsWin16(DeviceContext* dc, WORD get, SHORT destX, SHORT destY, SHORT destWidth, SHORT destHeight,
                        WORD srcX, WORD srcY, WORD srcWidth, WORD srcHeight, const void* bits,
                        const BITMAPINFO* info, INT* translate, DWORD rop3, DDIBrush* brush, DRAWMODE* drawMode,
                        KVRECT* clip, LONG flag)
{
    DDIJobData* job = JobDataOf(dc);
    if (job == nullptr || info == nullptr)
        return 0;
    if (Suppressed(dc, kProfilerStretchDIB, true))
        return 1;
    if (dc->lLastError < 0)
        return 0;
    // Outside a pass the full height is reported, so the caller sees the image as drawn.
    if (job->passCounter == 0 || job->currentPage == nullptr)
        return static_cast<WORD>(destHeight);
    // An image in the hook codec's compression draws with the header and colours it reads.
    std::unique_ptr<BYTE[]> hookImage;
    if (DDIImageHookRecognise(job->codecHook, bits)) {
        ++job->codecHook->useCount;
        // Owns the block that `info` points into after this branch, so it has to outlive the
        // marking below.
        hookImage.reset(new (std::nothrow) BYTE[kHookImageBlock]);
        if (hookImage == nullptr) {
            dc->lLastError = kDDINoMemory;
            return 0;
        }
        // Passed by reference: the reader may change the source rectangle, which is therefore
        // copied back afterwards.
        HookSource source{srcX, srcY, srcWidth, srcHeight};
        if (!DDIReadHookImage(*job->codecHook, bits, hookImage.get(), source))
            return 0;
        info = reinterpret_cast<const BITMAPINFO*>(hookImage.get());
        srcX = source.x;
        srcY = source.y;
        srcWidth = source.width;
        srcHeight = source.height;
    }
    if (destWidth < 0 || destHeight < 0)
        return hookImage != nullptr ? static_cast<WORD>(destHeight) : WORD{0xFFFF};
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount == 16 || h.biBitCount == 32)
        return 0;
    // Tested in the caller's coordinates, before the clip is shifted. Right and bottom are
    // exclusive, so an image starting at clip->right lies outside.
    if (clip != nullptr && (destX + destWidth <= clip->left || destX >= clip->right ||
                            destY + destHeight <= clip->top || destY >= clip->bottom))
        return 0;
    // Equal halves of the operation code mean the pattern has no influence. SRCCOPY (0xCC) has C
    // and C and loses the brush; PATCOPY (0xF0) has F and 0 and keeps it.
    if (((rop3 >> 20) & 0xF) == ((rop3 >> 16) & 0xF))
        brush = nullptr;
    // Guarantees a positive `cut` below. A top-down bitmap, whose biHeight is negative, returns
    // here too.
    if (srcX >= h.biWidth || static_cast<LONG>(srcY) >= h.biHeight)
        return 0;
    // The destination shrinks by the same ratio as the source. With srcX 50, srcWidth 100, biWidth
    // 100 and destWidth 200, the cut is 50 and destWidth becomes 100.
    if (srcWidth != 0 && srcX + srcWidth > h.biWidth) {
        const WORD cut = static_cast<WORD>(h.biWidth - srcX);
        destWidth = static_cast<SHORT>(int64_t{destWidth} * cut / srcWidth);
        srcWidth = cut;
    }
    if (srcHeight != 0 && srcY + srcHeight > h.biHeight) {
        const WORD cut = static_cast<WORD>(h.biHeight - srcY);
        destHeight = static_cast<SHORT>(int64_t{destHeight} * cut / srcHeight);
        srcHeight = cut;
    }
    // Counts the source row from the opposite edge: height 100, srcY 0 and srcHeight 30 give 70.
    // It relies on the clamping above, without which the WORD could wrap.
    srcY = static_cast<WORD>(h.biHeight - srcY - srcHeight);
    // Lives until the function returns, so the clip stays shifted for the calls below. The image
    // corner is shifted by value and needs no restoring.
    const LayoutShift shift(dc, clip, nullptr);
    ImageCall image{shift.X(destX), shift.Y(destY), destWidth, destHeight, srcX, srcY, srcWidth, srcHeight, bits,
                    info, rop3, brush, drawMode, clip, static_cast<INT>(get), translate, flag};
    DDIPage& page = *job->currentPage;
    WORD result;
    if (job->scanPass != 0) {
        result = DDIClassifyImage(&page, dc, image, nullptr);
    } else {
        if ((DDIOptionByte(dc) & kOptionClassifyWhileMarking) != 0)
            DDIClassifyImage(&page, dc, image, nullptr);
        DrawJob* draw = DrawJobOf(dc);
        // A band the accumulator accepts is reported as drawn in full, although it reaches the
        // page later.
        if (draw != nullptr && draw->accumulator != nullptr && draw->accumulator->AddBand(image))
            result = static_cast<WORD>(destHeight);
        else
            result = DDIMarkImage(page, dc, image);
    }
    // In this layout a zero result counts as success and so does not become a fault below; an
    // error already stored still returns 0.
    if (LayoutWord(*dc) == kLayoutKeepsZero && result == 0)
        result = static_cast<WORD>(destHeight);
    if (dc->lLastError < 0)
        return 0;
    // A destination cut down to height 0 may return 0 without being a fault.
    if (result == 0 && destHeight != 0)
        dc->lLastError = kDDIFault;
    return result;
}

DWORD ColorInfo(DeviceContext* dc, DWORD colour, DWORD* physical)
{
    // With a null `physical` nothing is entered in the palette, even when the job collects one.
    if (physical != nullptr) {
        if (CollectsPalette(dc))
            DDIColorToPhysical(dc, colour);
        *physical = colour;
    }
    return colour;
}

} // namespace ddi::draw
