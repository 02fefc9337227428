/*
 * Does the dialog's arithmetic on plain numbers and rectangles, without touching a window.
 * Template rectangles go through the anchor rules one axis at a time, and ChildPlacer then
 * corrects the result for one-sided jobs; it remembers the strip's edges, so the strip has to be
 * placed before the controls that follow it. ThumbnailStrip turns a row and a scroll position into
 * a sheet number, with -1 for no sheet. The remaining functions size the page, the progress bar
 * and the document name. Divisions drop the remainder, and zero divisors are caught beforehand.
 */
#include "ddi/preview/preview_view_layout.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace qx::preview {

namespace {

constexpr LONG kMaxDialogWidth = 1000;
constexpr UINT kKeepLeft = 0x01, kKeepRightGap = 0x02, kKeepTop = 0x04, kKeepBottomGap = 0x08;
constexpr UINT kFixedWidth = 0x10, kFixedHeight = 0x20;

// Multiplies in 64 bits so that large extents do not overflow. A zero denominator leaves the value
// unscaled.
LONG ScaleOrKeep(LONG value, LONG numerator, LONG denominator)
{
    return denominator == 0 ? value : static_cast<LONG>(int64_t{value} * numerator / denominator);
}

// A value of 0 counts as no anchor. A near edge at 0 then goes through scaling, which gives 0
// again, unless a fixed size hangs it on the far edge.
std::optional<LONG> Anchored(bool anchored, LONG value)
{
    return anchored && value != 0 ? std::optional<LONG>(value) : std::nullopt;
}

// One axis: near edge, far edge, far gap, template and new extent.
void PlaceAxis(bool fixed, std::optional<LONG> near, std::optional<LONG> far, LONG nearEdge, LONG farEdge, LONG farGap,
               LONG oldExtent, LONG newExtent, LONG& outNear, LONG& outFar)
{
    // A fixed size holds only while at most one edge is anchored; with both anchored the control
    // stretches between them.
    if (fixed && !(near && far)) {
        const LONG size = farEdge - nearEdge;
        if (near) {
            far = *near + size;
        } else if (far) {
            near = *far - size;
        } else {
            // With no anchor the near edge scales and the size stays: 200 to 232 in a width
            // growing from 480 to 680 becomes 283 to 315.
            near = ScaleOrKeep(nearEdge, newExtent, oldExtent);
            far = *near + size;
        }
    } else {
        // Here each unanchored edge scales by itself, the far one through its gap. A right edge at
        // 110 of 480 has a gap of 370, which becomes 524 of 680, so the edge lands at 156.
        if (!near)
            near = ScaleOrKeep(nearEdge, newExtent, oldExtent);
        if (!far)
            far = newExtent - ScaleOrKeep(farGap, newExtent, oldExtent);
    }
    outNear = *near;
    outFar = *far;
}

int RowOf(UINT id, const UINT (&ids)[5])
{
    const auto* it = std::find(std::begin(ids), std::end(ids), id);
    return it == std::end(ids) ? -1 : static_cast<int>(it - std::begin(ids));
}

bool IsOneOf(UINT id, const UINT (&ids)[5])
{
    return RowOf(id, ids) >= 0;
}

} // namespace

DialogPlacement PlaceDialog(LONG screenWidth, LONG screenHeight, const RECT& templateWindow)
{
    const LONG templateWidth = templateWindow.right - templateWindow.left;
    const LONG templateHeight = templateWindow.bottom - templateWindow.top;
    // On 768 lines the height is 576, and a 500 × 400 template makes the width 720.
    LONG height = screenHeight * (screenHeight > 480 ? 75 : 90) / 100;
    LONG width = ScaleOrKeep(height, templateWidth, templateHeight);
    if (width > kMaxDialogWidth) {
        width = kMaxDialogWidth;
        // The height is worked out again from the capped width to keep the shape: 1200 lines first
        // give 1125 × 900, then 1000 × 800.
        height = ScaleOrKeep(templateHeight, kMaxDialogWidth, templateWidth);
    }
    return {(screenWidth - width) / 2, (screenHeight - height) / 2, width, height};
}

RECT AnchorRect(UINT id, const RECT& rect, const ResizeFrame& frame)
{
    // Id 314 is 0x13A; its low bits 0x3A mean fixed width and height with the right and bottom
    // gaps kept.
    const UINT flags = id & 0x3F;
    const RECT& t = frame.templateClient;
    const LONG oldWidth = t.right - t.left, oldHeight = t.bottom - t.top;
    const LONG rightGap = t.right - rect.right, bottomGap = t.bottom - rect.bottom;
    RECT placed{};
    PlaceAxis((flags & kFixedWidth) != 0, Anchored(flags & kKeepLeft, rect.left),
              Anchored(flags & kKeepRightGap, frame.newWidth - rightGap), rect.left, rect.right, rightGap, oldWidth,
              frame.newWidth, placed.left, placed.right);
    PlaceAxis((flags & kFixedHeight) != 0, Anchored(flags & kKeepTop, rect.top),
              Anchored(flags & kKeepBottomGap, frame.newHeight - bottomGap), rect.top, rect.bottom, bottomGap,
              oldHeight, frame.newHeight, placed.top, placed.bottom);
    return placed;
}

RECT ChildPlacer::Place(UINT id, const RECT& rect)
{
    RECT placed = AnchorRect(id, rect, frame_);
    if (twoSided_)
        return placed;
    const LONG width = placed.right - placed.left;
    if (id == kIdStrip) {
        // The edges before narrowing are remembered, as the shift below is a quarter of that full
        // width.
        stripLeft_ = placed.left;
        stripRight_ = placed.right;
        placed.left += width / 4;
        placed.right = placed.left + width / 2 + 4;
        return placed;
    }
    // Stays 0 until the strip has been placed. The scroll bar moves 4 less than the thumbnails
    // because the narrowed strip is 4 wider than half.
    const LONG shift = (stripRight_ - stripLeft_) / 4;
    if (IsOneOf(id, kRightThumbIds))
        placed.left -= shift;
    else if (id == kIdScrollBar)
        placed.left -= shift - 4;
    else
        return placed;
    placed.right = placed.left + width;
    return placed;
}

ThumbnailStrip::ThumbnailStrip(bool twoSided, WORD pageCount, WORD sheetCount, WORD copies, bool collated)
    : twoSided_(twoSided), evenPageCount_(static_cast<WORD>(pageCount + (pageCount % 2))), sheetCount_(sheetCount),
      copies_(copies), collated_(collated)
{
}

WORD ThumbnailStrip::Total() const
{
    // A two-sided row holds two pages, so 13 pages, rounded up to 14, take 7 rows.
    const WORD rows = twoSided_ ? static_cast<WORD>(evenPageCount_ / 2) : sheetCount_;
    return static_cast<WORD>(rows * copiesShown_);
}

WORD ThumbnailStrip::ScrollMax() const
{
    return Total() > 5 ? static_cast<WORD>(Total() - 5) : WORD{0};
}

bool ThumbnailStrip::SetFirst(WORD position)
{
    if (position >= copiesShown_ * sheetCount_)
        return false;
    first_ = position;
    return true;
}

int ThumbnailStrip::SheetOfIndex(int index) const
{
    // A copy count of 0 fails this range test for any index, so the division below never meets it.
    if (index < 0 || index >= sheetCount_ * copiesShown_ || sheetCount_ == 0)
        return -1;
    // With 3 sheets in 2 copies, index 3 is sheet 0 when collated and sheet 1 when not.
    return Checked(collated_ ? index % sheetCount_ : index / copiesShown_);
}

int ThumbnailStrip::SheetOfThumbnail(UINT id) const
{
    // One-sided jobs use the right column's controls as their only column.
    const int oneSidedRow = RowOf(id, kRightThumbIds);
    if (!twoSided_)
        return oneSidedRow < 0 ? -1 : SheetOfIndex(first_ + oneSidedRow);
    if (const int row = RowOf(id, kLeftThumbIds); row >= 0)
        return SheetOfIndex(first_ + row);
    // The right column counts back from the last page: of 6, row 0 unscrolled shows sheet 5.
    if (oneSidedRow >= 0)
        return SheetOfIndex(evenPageCount_ - first_ - oneSidedRow - 1);
    return -1;
}

int ThumbnailStrip::RightSheetOf(int leftSheet) const
{
    return leftSheet < 0 ? -1 : Checked(evenPageCount_ - leftSheet - 1);
}

void PreviewProgress::CountPageDone()
{
    ++pagesDone;
    pagePercent = pageCount == 0 ? WORD{100} : static_cast<WORD>(DWORD{pagesDone} * 100 / pageCount);
    // The next page starts with no bands done.
    bandPercent = 0;
}

bool PreviewProgress::SetBandProgress(WORD band, WORD bands)
{
    bandPercent = bands == 0 ? WORD{100} : static_cast<WORD>(DWORD{band} * 100 / bands);
    return bandPercent < 100;
}

PageBox FitPageBox(LONG roomWidth, LONG roomHeight, DWORD pixelsPerInchX, DWORD pixelsPerInchY, DWORD paperWidth,
                   DWORD paperHeight)
{
    const int64_t width = std::max<LONG>(roomWidth - 20, 0), height = std::max<LONG>(roomHeight - 20, 0);
    // Only the ratio of a to b matters, so the paper's unit cancels out. Paper under 16 units on a
    // side makes a product 0 and the box empty.
    const int64_t a = int64_t{pixelsPerInchX} * (paperWidth / 16), b = int64_t{pixelsPerInchY} * (paperHeight / 16);
    if (a == 0 || b == 0)
        return {0, 0};
    // Compares the shapes by cross-multiplying. Letter at 96 × 96 in 400 × 300 is limited by
    // height: 122400 * 300 / 158400 gives a width of 231.
    if (b * width > a * height)
        return {static_cast<WORD>(a * height / b), static_cast<WORD>(height)};
    return {static_cast<WORD>(width), static_cast<WORD>(b * width / a)};
}

RECT PaperRect(const RECT& client, LONG paperWidth, LONG paperHeight)
{
    // Both sides get the same inset, so an odd remainder makes the result one pixel larger than
    // the paper.
    const LONG dx = (client.right - client.left - paperWidth) / 2, dy = (client.bottom - client.top - paperHeight) / 2;
    return {client.left + dx, client.top + dy, client.right - dx, client.bottom - dy};
}

RECT ProgressBar(const RECT& client, WORD pagePercent, WORD bandPercent, WORD pageCount)
{
    const LONG width = client.right - client.left - 2;
    LONG done = 0;
    if (pageCount != 0 && pagePercent != 100) {
        done = width * pagePercent / 100;
        // The current page adds its share of one page's width: in 100 pixels and 4 pages, 50% plus
        // half a page is 50 + 12.
        if (bandPercent != 0)
            done += (width / pageCount) * bandPercent / 100;
    }
    return {client.left + 1, client.top + 1, client.left + 1 + done, client.bottom - 1};
}

WORD NameCharsThatFit(WORD length, LONG textWidth, LONG room)
{
    const LONG limit = room * 3 / 4;
    if (length == 0 || textWidth <= limit)
        return length;
    // Uses the average character width; it is 0 when the text measures less than one unit per
    // character, and dividing by it would fail.
    const LONG perChar = textWidth / length;
    if (perChar == 0)
        return length;
    return static_cast<WORD>(std::min<LONG>(limit / perChar, length));
}

} // namespace qx::preview
