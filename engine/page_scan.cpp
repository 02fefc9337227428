// The page-scan maps: their geometry, registration of drawn areas and queries by area.
#include "inc/page_scan.h"

#include <algorithm>
#include <new>

#include "engine/dc_devmode.h"
#include "inc/page_data.h"

namespace {

// Cells run from 8 pixels (shift 3) to 32768 pixels (shift 15) a side.
constexpr WORD kFirstShift = 3;
constexpr WORD kLastShift = 15;
// Map sizes must stay below this because Geometry keeps them in a SHORT.
constexpr int64_t kMapLimit = 0x8000;

// Bits of one map byte that the column range [first, last] covers in byte `index`.
BYTE ColumnMask(int32_t index, int32_t first, int32_t last)
{
    // The leftmost column is the highest bit. Columns 3 to 10 give 0x1F in byte 0 and 0xE0 in byte
    // 1; when both ends fall in one byte the masks combine, so columns 2 to 5 give 0x3C.
    BYTE mask = 0xFF;
    if (index == first / 8)
        mask &= static_cast<BYTE>(0xFF >> (first % 8));
    if (index == last / 8)
        mask &= static_cast<BYTE>(0xFF << (7 - last % 8));
    return mask;
}

bool TurnsPage(const DeviceContext& dc)
{
    const WORD layout = qx::engine::Layout(dc);
    const BYTE nup = qx::engine::NupCode(dc);
    // Codes 1, 3 and 4 are the grids with unequal sides (1 × 2, 2 × 4, 2 × 3); the square grids do
    // not turn the page.
    return (layout == kLayoutPagesPerSheet && (nup == 1 || nup == 3 || nup == 4)) ||
           layout == kLayoutBooklet || layout == kLayoutFirstHalf ||
           layout == kLayoutSecondHalf;
}

} // namespace

PageScanInfo::Geometry PageScanInfo::GeometryFor(const PUBLICPAGEDATA& page, WORD shift)
{
    const PAPERFORMAT& sheet = page.pfSheet;
    Geometry g;
    const int64_t width = int64_t{sheet.dwWidth} - sheet.wLeftMargin - sheet.wRightMargin;
    const int64_t height = int64_t{sheet.dwHeight} - sheet.wTopMargin - sheet.wBottomMargin;
    g.shift = shift;
    // Margins that use up the sheet end here, before any map size is set.
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        return g;
    g.width = static_cast<int32_t>(width);
    g.height = static_cast<int32_t>(height);
    const int64_t cell = int64_t{1} << shift;
    // Both divisions yield one more than the whole units that fit, so a partial last cell has
    // room. A 64 × 160 area with 8-pixel cells gets 2 bytes by 21 rows, 42 bytes a map.
    const int64_t rowBytes = (width + 8 * cell) / (8 * cell);
    const int64_t rows = (height + cell) / cell;
    // A map that is too large leaves its size unset, and Create tries the next shift. For 30000 ×
    // 30000 pixels, shift 5 needs 118 × 938 bytes, while shift 6 needs 59 × 469 = 27671 and fits.
    if (rowBytes * rows < kMapLimit) {
        g.rowBytes = static_cast<WORD>(rowBytes);
        g.rows = static_cast<WORD>(rows);
        g.mapBytes = static_cast<SHORT>(rowBytes * rows);
    }
    return g;
}

bool PageScanInfo::MakeMaps(const Geometry& geometry, std::unique_ptr<BYTE[]> (&maps)[kPSIClasses])
{
    if (geometry.mapBytes <= 0)
        return false;
    for (auto& map : maps) {
        // The trailing parentheses zero the map, so a new page starts with no marks. If a later
        // allocation fails, the earlier maps remain for the caller to release.
        map.reset(new (std::nothrow) BYTE[geometry.mapBytes]());
        if (map == nullptr)
            return false;
    }
    return true;
}

int32_t PageScanInfo::Create(const DeviceContext& dc, const PUBLICPAGEDATA& page)
{
    // Set before the maps are tried, because the summaries are kept even for a page that gets
    // none.
    dwColorOnPage = 0;
    dwMonochrome = 1;
    wResolution = page.yGdiRes;
    dwRotated = TurnsPage(dc) ? 1 : 0;
    // Coarser cells are tried both when a map would be too large and when memory runs out.
    for (WORD shift = kFirstShift; shift <= kLastShift; ++shift) {
        geometry_ = GeometryFor(page, shift);
        if (MakeMaps(geometry_, maps_))
            return 0;
        for (auto& map : maps_)
            map.reset();
    }
    geometry_.mapBytes = -1;
    return kPSIMapsUnavailable;
}

void PageScanInfo::Clamp(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const
{
    const auto clamp = [](int32_t& v, int32_t extent) {
        if (v < 0)
            v = 0;
        // Edges are inclusive, so the last valid value is extent - 1; an extent of 0 gives 0. An
        // area wholly outside the page collapses onto its border instead of vanishing.
        if (v >= extent)
            v = std::max(extent - 1, 0);
    };
    clamp(left, geometry_.width);
    clamp(right, geometry_.width);
    clamp(top, geometry_.height);
    clamp(bottom, geometry_.height);
}

PageScanInfo::Range PageScanInfo::CellsOf(int32_t left, int32_t top, int32_t right, int32_t bottom) const
{
    const WORD s = geometry_.shift;
    // Taking the minimum and maximum accepts swapped edges: 20 and 5 at shift 3 give columns 0 to
    // 2. Callers clamp first, so no negative value is shifted.
    return {std::min(left >> s, right >> s), std::max(left >> s, right >> s), std::min(top >> s, bottom >> s),
            std::max(top >> s, bottom >> s)};
}

void PageScanInfo::RegisterObject(PSIAREA& area)
{
    int32_t left = area.left, top = area.top, right = area.right, bottom = area.bottom;
    Clamp(left, top, right, bottom);
    area.left = static_cast<SHORT>(left);
    area.top = static_cast<SHORT>(top);
    area.right = static_cast<SHORT>(right);
    area.bottom = static_cast<SHORT>(bottom);
    // The page summaries come before the map check, so they work without maps. Class 2 ends the
    // monochrome state but does not count as colour.
    if (area.dwClass[1])
        dwColorOnPage = 1;
    if (area.dwClass[1] || area.dwClass[2])
        dwMonochrome = 0;
    if (!HasMaps())
        return;
    bool marks[kPSIClasses] = {};
    // Class 0 is marked in map 1 instead of map 0 when class 5 is set too. The loop below must OR,
    // or it would wipe that redirected mark.
    marks[area.dwClass[5] ? 1 : 0] = area.dwClass[0] != 0;
    for (int k = 1; k < kPSIClasses; ++k)
        marks[k] = marks[k] || area.dwClass[k] != 0;
    const Range cells = CellsOf(left, top, right, bottom);
    for (int k = 0; k < kPSIClasses; ++k) {
        if (!marks[k])
            continue;
        for (int32_t row = cells.firstRow; row <= cells.lastRow; ++row) {
            BYTE* line = maps_[k].get() + row * geometry_.rowBytes;
            for (int32_t b = cells.firstColumn / 8; b <= cells.lastColumn / 8; ++b)
                line[b] |= ColumnMask(b, cells.firstColumn, cells.lastColumn);
        }
    }
}

void PageScanInfo::FlagsUnder(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom, bool mirrored,
                              DWORD (&flags)[kPSIClasses]) const
{
    if (mirrored) {
        // The old left and top are needed after both have been overwritten.
        const int32_t l = left, t = top;
        left = geometry_.width - right;
        right = geometry_.width - l;
        top = geometry_.height - bottom;
        bottom = geometry_.height - t;
    }
    Clamp(left, top, right, bottom);
    // Cleared before the map check, so a page without maps reports no content.
    std::fill(std::begin(flags), std::end(flags), 0);
    if (!HasMaps())
        return;
    const Range cells = CellsOf(left, top, right, bottom);
    for (int k = 0; k < kPSIClasses; ++k) {
        // Scanning a class stops at its first marked cell, since only presence is asked for.
        for (int32_t row = cells.firstRow; row <= cells.lastRow && !flags[k]; ++row) {
            const BYTE* line = maps_[k].get() + row * geometry_.rowBytes;
            for (int32_t b = cells.firstColumn / 8; b <= cells.lastColumn / 8 && !flags[k]; ++b)
                flags[k] = (line[b] & ColumnMask(b, cells.firstColumn, cells.lastColumn)) != 0 ? 1 : 0;
        }
    }
}

void PageScanInfo::GetAreaInfo(PSIAREA& area, bool mirrored)
{
    int32_t left = area.left, top = area.top, right = area.right, bottom = area.bottom;
    // The class flags passed in are overwritten by the answer, and the edges come back clamped,
    // and mirrored if that was asked for.
    FlagsUnder(left, top, right, bottom, mirrored, area.dwClass);
    area.left = static_cast<SHORT>(left);
    area.top = static_cast<SHORT>(top);
    area.right = static_cast<SHORT>(right);
    area.bottom = static_cast<SHORT>(bottom);
}
