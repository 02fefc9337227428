/*
 * Works out how a page sits on its sheet by scaling, turning, halving or dividing the formats in a
 * PUBLICPAGEDATA. The functions change pfSheet and pfPage in place, set wDrawRes to match and
 * derive the sheet's other two resolutions again when the sheet changes. Orientation, resolutions
 * and both formats must be filled in beforehand, as TakePaper and the steps before it do.
 * ScaleToFit and NupCell answer with a percentage or a column count, or with kGeometryRefused for
 * values they cannot divide by. CentreOnSheet uses the finished formats, so it belongs after the
 * scaling.
 */
#include "engine/page_geometry.h"

#include <algorithm>
#include <utility>

namespace qx::engine {
namespace {

// Scales by drawRes / gdiRes with halves rounded up: 150 at 207 of 300 is 103.5 and gives 104.
WORD ScaledMargin(DWORD drawRes, WORD margin, DWORD gdiRes)
{
    return static_cast<WORD>(MulDivRound(drawRes, margin, gdiRes));
}

// The format at another resolution: extents and the margins of each axis multiplied by the
// integer ratio of that axis when it is above 1.
PAPERFORMAT AtResolution(const PAPERFORMAT& sheet, DWORD xRatio, DWORD yRatio, bool margins)
{
    PAPERFORMAT out = sheet;
    // Ratios come from whole-number division, so a target resolution below the GDI one gives 0 and
    // leaves the axis unscaled.
    if (xRatio > 1) {
        out.dwWidth *= xRatio;
        if (margins) {
            out.wMinLeftMargin = static_cast<WORD>(out.wMinLeftMargin * xRatio);
            out.wMinRightMargin = static_cast<WORD>(out.wMinRightMargin * xRatio);
            out.wLeftMargin = static_cast<WORD>(out.wLeftMargin * xRatio);
            out.wRightMargin = static_cast<WORD>(out.wRightMargin * xRatio);
        }
    }
    if (yRatio > 1) {
        out.dwHeight *= yRatio;
        if (margins) {
            out.wMinTopMargin = static_cast<WORD>(out.wMinTopMargin * yRatio);
            out.wMinBottomMargin = static_cast<WORD>(out.wMinBottomMargin * yRatio);
            out.wTopMargin = static_cast<WORD>(out.wTopMargin * yRatio);
            out.wBottomMargin = static_cast<WORD>(out.wBottomMargin * yRatio);
        }
    }
    return out;
}

// With 600 over 300 the ratio is 2 and a width of 2550 becomes 5100. Without margins, the extents
// grow while the margins keep their GDI-resolution values.
void DeriveSheetResolutions(PUBLICPAGEDATA& pd, bool margins)
{
    pd.pfSheetResB = AtResolution(pd.pfSheet, pd.xResB / pd.xGdiRes, pd.yResB / pd.yGdiRes, margins);
    pd.pfSheetDevice = AtResolution(pd.pfSheet, pd.xDeviceRes / pd.xGdiRes, pd.yDeviceRes / pd.yGdiRes, margins);
}

// The sheet's printable extent along one axis made a multiple of 8 by growing the margin
// that ends it.
void AlignSheet(PUBLICPAGEDATA& pd)
{
    PAPERFORMAT& sheet = pd.pfSheet;
    const SHORT rotation = pd.wOrientation == 1 ? sheet.sPortraitRotation : sheet.sLandscapeRotation;
    if (!IsTurned(sheet, pd.wOrientation)) {
        const int64_t printable = PrintableWidth(sheet);
        // With a width of 1750 and side margins of 38, the printable 1674 is cut to 1672 and the
        // right margin becomes 1750 - 1672 - 38 = 40.
        const WORD r = static_cast<WORD>(sheet.dwWidth - (printable - printable % 8) - sheet.wLeftMargin);
        // The minimum grows by the same amount, here 2, which keeps its distance from the margin
        // itself.
        sheet.wMinRightMargin = static_cast<WORD>(sheet.wMinRightMargin + r - sheet.wRightMargin);
        sheet.wRightMargin = r;
        return;
    }
    // On a turned sheet the remainder of the height goes to the top margin at 90 degrees and to
    // the bottom at 270. The extents stay as they are.
    const WORD r = static_cast<WORD>(PrintableHeight(sheet) % 8);
    if (rotation == 90) {
        sheet.wMinTopMargin = static_cast<WORD>(sheet.wMinTopMargin + r);
        sheet.wTopMargin = static_cast<WORD>(sheet.wTopMargin + r);
    } else if (rotation == 270) {
        sheet.wMinBottomMargin = static_cast<WORD>(sheet.wMinBottomMargin + r);
        sheet.wBottomMargin = static_cast<WORD>(sheet.wBottomMargin + r);
    }
}

void ScalePage(PAPERFORMAT& page, DWORD drawRes, DWORD gdiRes)
{
    // Both printable extents are measured before the loop below, which overwrites the margins they
    // depend on.
    const DWORD width = MulDivRound(drawRes, static_cast<DWORD>(PrintableWidth(page)), gdiRes);
    const DWORD height = MulDivRound(drawRes, static_cast<DWORD>(PrintableHeight(page)), gdiRes);
    for (WORD* margin : {&page.wMinLeftMargin, &page.wMinRightMargin, &page.wMinTopMargin, &page.wMinBottomMargin,
                         &page.wLeftMargin, &page.wRightMargin, &page.wTopMargin, &page.wBottomMargin})
        *margin = ScaledMargin(drawRes, *margin, gdiRes);
    // Adding up the rounded parts keeps the printable width exact. Letter at 50 % gives 1200 + 38
    // + 38 = 1276, where scaling 2550 directly would give 1275.
    page.dwWidth = width + page.wMinLeftMargin + page.wMinRightMargin;
    page.dwHeight = height + page.wMinTopMargin + page.wMinBottomMargin;
}

// The sheet turned a quarter with new extents; shared by TurnSheet and HalfSheet.
void ReshapeSheet(PUBLICPAGEDATA& pd, DWORD width, DWORD height)
{
    PAPERFORMAT& sheet = pd.pfSheet;
    // Both margins of one pair take the larger value before the turn, so the pair is still
    // symmetric on its new sides. On an upright A4 sheet, top 35 and bottom 150 both become 150
    // and end up as left and right.
    if (IsTurned(sheet, pd.wOrientation))
        sheet.wMinLeftMargin = sheet.wMinRightMargin = std::max(sheet.wMinLeftMargin, sheet.wMinRightMargin);
    else
        sheet.wMinTopMargin = sheet.wMinBottomMargin = std::max(sheet.wMinTopMargin, sheet.wMinBottomMargin);
    sheet.dwWidth = width;
    sheet.dwHeight = height;
    std::swap(sheet.sPortraitRotation, sheet.sLandscapeRotation);
    RotateMargins(sheet);
    pd.pfSheetResB = sheet;
    pd.pfSheetDevice = AtResolution(sheet, pd.xDeviceRes / pd.xGdiRes, pd.yDeviceRes / pd.yGdiRes, false);
    // The page and draw resolution start afresh from the reshaped sheet, so scaling done before
    // this call is lost.
    pd.wDrawRes = pd.xGdiRes;
    pd.pfPage = sheet;
}

// Expects a difference from 0 to 65535, since it is narrowed before halving. An odd unit is
// dropped.
WORD Half(int64_t value)
{
    return static_cast<WORD>(static_cast<WORD>(value) / 2);
}

} // namespace

// Works in hundredths: 150 * 75 / 300 gives t = 3750, whose rest of 50 rounds up to 38. The
// product is formed in 64 bits, and c must not be 0.
DWORD MulDivRound(DWORD a, DWORD b, DWORD c)
{
    const uint64_t t = uint64_t{a} * b * 100 / c;
    const uint64_t rest = t % 100;
    return static_cast<DWORD>(rest < 50 ? t / 100 : (t - rest + 100) / 100);
}

// Moves the minimum margins one side round: top to left, right to top, bottom to right, left to
// bottom. The ordinary margins are then overwritten with the minimums, whereas QuarterTurn moves
// the two sets separately.
void RotateMargins(PAPERFORMAT& f)
{
    const WORD left = f.wMinLeftMargin;
    f.wMinLeftMargin = f.wMinTopMargin;
    f.wMinTopMargin = f.wMinRightMargin;
    f.wMinRightMargin = f.wMinBottomMargin;
    f.wMinBottomMargin = left;
    f.wLeftMargin = f.wMinLeftMargin;
    f.wTopMargin = f.wMinTopMargin;
    f.wRightMargin = f.wMinRightMargin;
    f.wBottomMargin = f.wMinBottomMargin;
}

// Turns the whole format: Letter 2550 x 3300 with left, right, top and bottom 75/75/35/150 becomes
// 3300 x 2550 with 35/150/75/75, and rotations 0/90 become 90/0.
void QuarterTurn(PAPERFORMAT& f)
{
    std::swap(f.dwWidth, f.dwHeight);
    std::swap(f.sPortraitRotation, f.sLandscapeRotation);
    const WORD minLeft = f.wMinLeftMargin;
    f.wMinLeftMargin = f.wMinTopMargin;
    f.wMinTopMargin = f.wMinRightMargin;
    f.wMinRightMargin = f.wMinBottomMargin;
    f.wMinBottomMargin = minLeft;
    const WORD left = f.wLeftMargin;
    f.wLeftMargin = f.wTopMargin;
    f.wTopMargin = f.wRightMargin;
    f.wRightMargin = f.wBottomMargin;
    f.wBottomMargin = left;
}

// Adds to the offsets already in the context, so a second call would shift the page again. A page
// larger than the sheet moves them in the negative direction.
void CentreOnSheet(const PUBLICPAGEDATA& pd, DeviceContext& dc)
{
    dc.xPageOffset = static_cast<SHORT>(dc.xPageOffset + (PrintableWidth(pd.pfSheet) - PrintableWidth(pd.pfPage)) / 2);
    dc.yPageOffset =
        static_cast<SHORT>(dc.yPageOffset + (PrintableHeight(pd.pfSheet) - PrintableHeight(pd.pfPage)) / 2);
}

// A percent of 0 asks for the largest whole percentage that fits; another value is used as given.
int32_t ScaleToFit(PUBLICPAGEDATA& pd, DWORD percent)
{
    if (pd.xGdiRes == 0 || pd.yGdiRes == 0)
        return kGeometryRefused;
    if (percent == 0) {
        const int64_t pageWidth = PrintableWidth(pd.pfPage);
        const int64_t pageHeight = PrintableHeight(pd.pfPage);
        const int64_t sheetWidth = PrintableWidth(pd.pfSheet);
        const int64_t sheetHeight = PrintableHeight(pd.pfSheet);
        if (pageWidth <= 0 || pageHeight <= 0 || sheetWidth <= 0 || sheetHeight <= 0)
            return kGeometryRefused;
        // Division rounds down so the page stays inside: 1672 * 100 / 2400 is 69, while 70 would
        // need a width of 1680.
        percent = static_cast<DWORD>(std::min(sheetHeight * 100 / pageHeight, sheetWidth * 100 / pageWidth));
        if (percent == 0)
            return kGeometryRefused;
    }
    // At 100 % the page keeps its extents and the sheet is not aligned to 8.
    if (percent == 100) {
        pd.wDrawRes = pd.xGdiRes;
    } else {
        pd.wDrawRes = static_cast<WORD>(MulDivRound(percent, pd.xGdiRes, 100));
        ScalePage(pd.pfPage, pd.wDrawRes, pd.xGdiRes);
        AlignSheet(pd);
    }
    // AlignSheet may have widened a margin, so the other two sheet formats are derived after it.
    DeriveSheetResolutions(pd, true);
    return static_cast<int32_t>(percent);
}

void TurnSheet(PUBLICPAGEDATA& pd)
{
    // The extents are passed by value, so ReshapeSheet can overwrite the sheet they were read
    // from.
    ReshapeSheet(pd, pd.pfSheet.dwHeight, pd.pfSheet.dwWidth);
}

// Halves the height of an upright sheet, or the width of a turned one, and makes the half the new
// height or width after the turn: A4 at 2480 x 3507 becomes 1753 x 2480.
void HalfSheet(PUBLICPAGEDATA& pd)
{
    const PAPERFORMAT& sheet = pd.pfSheet;
    if (IsTurned(sheet, pd.wOrientation))
        ReshapeSheet(pd, sheet.dwHeight, sheet.dwWidth / 2);
    else
        ReshapeSheet(pd, sheet.dwHeight / 2, sheet.dwWidth);
}

namespace {

struct CellGrid {
    DWORD rows;    // c
    DWORD columns; // d
    int64_t cellWidth;  // h
    int64_t cellHeight; // g
};

CellGrid GridFor(const PUBLICPAGEDATA& pd, WORD a, WORD b, bool pageTurned)
{
    const PAPERFORMAT& sheet = pd.pfSheet;
    CellGrid grid{pageTurned ? b : a, pageTurned ? a : b, 0, 0};
    // When both margins of the tested pair are 0, the minimum margins stand in on all four sides.
    const bool symmetricPairZero =
        pageTurned ? (sheet.wLeftMargin == 0 && sheet.wRightMargin == 0) : (sheet.wTopMargin == 0 && sheet.wBottomMargin == 0);
    const int64_t left = symmetricPairZero ? sheet.wMinLeftMargin : sheet.wLeftMargin;
    const int64_t right = symmetricPairZero ? sheet.wMinRightMargin : sheet.wRightMargin;
    const int64_t top = symmetricPairZero ? sheet.wMinTopMargin : sheet.wTopMargin;
    const int64_t bottom = symmetricPairZero ? sheet.wMinBottomMargin : sheet.wBottomMargin;
    // The symmetric extent takes the larger margin off both ends: Letter's height gives 3300 - 2 *
    // 150 = 3000, against 3115 for the plain one.
    const int64_t symmetricWidth = int64_t{sheet.dwWidth} - 2 * std::max(left, right);
    const int64_t plainWidth = int64_t{sheet.dwWidth} - left - right;
    const int64_t symmetricHeight = int64_t{sheet.dwHeight} - 2 * std::max(top, bottom);
    const int64_t plainHeight = int64_t{sheet.dwHeight} - top - bottom;
    const int64_t c = grid.rows;
    const int64_t d = grid.columns;
    if (c == d) {
        grid.cellWidth = (pageTurned ? symmetricWidth : plainWidth) / d;
        grid.cellHeight = (pageTurned ? plainHeight : symmetricHeight) / c;
    } else {
        // An unequal grid lies across a sheet that is turned later, so cell widths are cut from
        // its height: one row of two on Letter gives 3000 / 2 = 1500 by 2400.
        grid.cellWidth = (pageTurned ? plainHeight : symmetricHeight) / d;
        grid.cellHeight = (pageTurned ? symmetricWidth : plainWidth) / c;
    }
    return grid;
}

void PlaceGrid(PUBLICPAGEDATA& pd, const CellGrid& grid, bool pageTurned)
{
    const PAPERFORMAT& sheet = pd.pfSheet;
    PAPERFORMAT& page = pd.pfPage;
    const int64_t c = grid.rows;
    const int64_t d = grid.columns;
    if (c == d) {
        // Centres the grid on the full sheet, then takes off the sheet's own margin: (2550 - 2 *
        // 1152) / 2 - 75 = 48.
        page.wMinLeftMargin = static_cast<WORD>(Half(sheet.dwWidth - d * page.dwWidth) - sheet.wMinLeftMargin);
        page.wMinTopMargin = static_cast<WORD>(Half(sheet.dwHeight - c * page.dwHeight) - sheet.wMinTopMargin);
        return;
    }
    // The sheet has not been turned yet, so its height is still the direction across the columns.
    // For an upright page the old top and right margins are taken off, because QuarterTurn makes
    // them left and top.
    const WORD across = Half(sheet.dwHeight - d * page.dwWidth);
    const WORD along = Half(sheet.dwWidth - c * page.dwHeight);
    if (pageTurned) {
        page.wMinTopMargin = static_cast<WORD>(along - sheet.wMinLeftMargin);
        page.wMinLeftMargin = static_cast<WORD>(across - sheet.wMinBottomMargin);
    } else {
        page.wMinLeftMargin = static_cast<WORD>(across - sheet.wMinTopMargin);
        page.wMinTopMargin = static_cast<WORD>(along - sheet.wMinRightMargin);
    }
}

} // namespace

int32_t NupCell(PUBLICPAGEDATA& pd, WORD a, WORD b)
{
    PAPERFORMAT& page = pd.pfPage;
    const bool pageTurned = IsTurned(page, pd.wOrientation);
    CellGrid grid = GridFor(pd, a, b, pageTurned);
    const int64_t pageWidth = page.dwWidth;
    const int64_t pageHeight = page.dwHeight;
    const int64_t gdiRes = pd.xGdiRes;
    if (pageWidth == 0 || pageHeight == 0 || gdiRes == 0 || grid.cellWidth <= 0 || grid.cellHeight <= 0)
        return kGeometryRefused;
    // Finds the width that fills the cell height, then limits it to the cell: 2550 * 2400 / 3300 =
    // 1854 exceeds 1500, so the width is 1500 and the height 3300 * 1500 / 2550 = 1941.
    int64_t w = pageWidth * grid.cellHeight / pageHeight;
    if (w >= grid.cellWidth) {
        w = grid.cellWidth;
        grid.cellHeight = pageHeight * grid.cellWidth / pageWidth;
    }
    const int64_t r = std::min(gdiRes * grid.cellHeight / pageHeight, gdiRes * w / pageWidth);
    // Both extents are rounded down to a multiple of 8: at r = 136, 1156 becomes 1152.
    page.dwWidth = static_cast<DWORD>(r * pageWidth / gdiRes / 8 * 8);
    page.dwHeight = static_cast<DWORD>(r * pageHeight / gdiRes / 8 * 8);
    page.wMinRightMargin = page.wMinBottomMargin = 0;
    ClearMargins(page);
    // Needs the page extents just set and the sheet before its turn, so it cannot move past
    // QuarterTurn below.
    PlaceGrid(pd, grid, pageTurned);
    pd.wDrawRes = static_cast<WORD>(r);
    if (grid.rows != grid.columns) {
        QuarterTurn(pd.pfSheet);
        DeriveSheetResolutions(pd, false);
    }
    return static_cast<int32_t>(grid.columns);
}

} // namespace qx::engine
