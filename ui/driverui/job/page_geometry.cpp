/*
 * Recomputes paper formats measured in dots, one layout step at a time, changing the PAPERFORMAT
 * in place. FitFormat and ScaleFormat each derive a new resolution and leave the change to Resize,
 * which scales printable area and margins by new over old resolution. TurnFormat stands alone and
 * touches no resolution, while NupCell replaces a sheet by one cell of its grid. The functions
 * that return a LONG give the resolution that belongs to the changed format; an early return
 * leaves the format as it was.
 */
#include "ui/driverui/job/page_geometry.h"

#include <algorithm>
#include <utility>

namespace {

// The product is formed in 64 bits, then truncated: 75 at 300 / 600 gives 37, not 37.5. The
// denominator must not be 0.
WORD ScaledWord(WORD value, LONG numerator, LONG denominator)
{
    return static_cast<WORD>(int64_t{value} * numerator / denominator);
}

void ScaleMargins(PAPERFORMAT& target, const PAPERFORMAT& source, LONG numerator, LONG denominator)
{
    target.wMinLeftMargin = ScaledWord(source.wMinLeftMargin, numerator, denominator);
    target.wMinRightMargin = ScaledWord(source.wMinRightMargin, numerator, denominator);
    target.wMinTopMargin = ScaledWord(source.wMinTopMargin, numerator, denominator);
    target.wMinBottomMargin = ScaledWord(source.wMinBottomMargin, numerator, denominator);
    target.wLeftMargin = ScaledWord(source.wLeftMargin, numerator, denominator);
    target.wRightMargin = ScaledWord(source.wRightMargin, numerator, denominator);
    target.wTopMargin = ScaledWord(source.wTopMargin, numerator, denominator);
    target.wBottomMargin = ScaledWord(source.wBottomMargin, numerator, denominator);
}

// Target takes source's printable size and margins at numerator / denominator, then its
// width and height gain the new minimum margins.
void Resize(PAPERFORMAT& target, const PAPERFORMAT& source, LONG numerator, LONG denominator)
{
    // Printable size is taken before any margin of target is written. A printable width of 4800
    // with margins of 100 at 300 / 600 becomes 2400 plus 50 plus 50, so dwWidth is 2500.
    const int64_t width = int64_t{PrintableWidth(source)} * numerator / denominator;
    const int64_t height = int64_t{PrintableHeight(source)} * numerator / denominator;
    ScaleMargins(target, source, numerator, denominator);
    target.dwWidth = static_cast<DWORD>(width + target.wMinLeftMargin + target.wMinRightMargin);
    target.dwHeight = static_cast<DWORD>(height + target.wMinTopMargin + target.wMinBottomMargin);
}

LONG Max(WORD a, WORD b)
{
    return std::max<LONG>(a, b);
}

// Division drops the remainder, so 3307 becomes 3304 and a cell never grows past its space.
LONG RoundDownTo8(int64_t value)
{
    return static_cast<LONG>(value / 8 * 8);
}

} // namespace

LONG FitFormat(PAPERFORMAT& a, const PAPERFORMAT& b, LONG r)
{
    const LONG bWidth = PrintableWidth(b);
    const LONG bHeight = PrintableHeight(b);
    if (r <= 0 || bWidth <= 0 || bHeight <= 0)
        return r;
    // Ratios are whole percentages, and the smaller one wins so that both sides fit. With a
    // printable 4800 x 6000, b 6400 x 9000 and r 600, the ratios are 75 and 66; fitted is 396 and
    // a's printable area becomes 4224 x 5940.
    const int64_t heightRatio = int64_t{PrintableHeight(a)} * 100 / bHeight;
    const int64_t widthRatio = int64_t{PrintableWidth(a)} * 100 / bWidth;
    const LONG fitted = static_cast<LONG>(r * std::min(heightRatio, widthRatio) / 100);
    // A ratio that truncates to 0 would wipe out the format, so a stays untouched here.
    if (fitted <= 0)
        return r;
    Resize(a, b, fitted, r);
    return fitted;
}

LONG ScaleFormat(PAPERFORMAT& b, LONG percent, LONG r)
{
    if (percent == 0 || percent == 100 || r <= 0)
        return r;
    const LONG scaled = percent * r / 100;
    if (scaled <= 0)
        return r;
    // Resize overwrites b, so the old values are read from a copy. At 75 percent and r 600 it
    // scales by 450 / 600.
    const PAPERFORMAT source = b;
    Resize(b, source, scaled, r);
    return scaled;
}

void TurnFormat(PAPERFORMAT& format, bool turned, bool halve)
{
    // The pair of minimum margins that is level before the turn takes its larger value on both
    // sides, so the turned page is symmetric along that axis.
    if (turned) {
        const WORD side = static_cast<WORD>(Max(format.wMinLeftMargin, format.wMinRightMargin));
        format.wMinLeftMargin = format.wMinRightMargin = side;
    } else {
        const WORD side = static_cast<WORD>(Max(format.wMinTopMargin, format.wMinBottomMargin));
        format.wMinTopMargin = format.wMinBottomMargin = side;
    }
    // Both sides are saved first because each is computed from the other. With halve, 4960 x 7016
    // becomes 3508 x 4960 when not turned and 7016 x 2480 when turned.
    const DWORD oldWidth = format.dwWidth;
    const DWORD oldHeight = format.dwHeight;
    format.dwWidth = halve && !turned ? oldHeight / 2 : oldHeight;
    format.dwHeight = halve && turned ? oldWidth / 2 : oldWidth;
    // The margins move in a cycle, right to top, top to left, left to bottom and bottom to right,
    // so all four are read before the first is written.
    const WORD left = format.wMinLeftMargin;
    const WORD right = format.wMinRightMargin;
    const WORD top = format.wMinTopMargin;
    const WORD bottom = format.wMinBottomMargin;
    format.wMinTopMargin = right;
    format.wMinRightMargin = bottom;
    format.wMinBottomMargin = left;
    format.wMinLeftMargin = top;
    // The ordinary margins restart from the turned minimum ones; their earlier values are dropped.
    format.wLeftMargin = format.wMinLeftMargin;
    format.wRightMargin = format.wMinRightMargin;
    format.wTopMargin = format.wMinTopMargin;
    format.wBottomMargin = format.wMinBottomMargin;
    const SHORT portrait = format.sPortraitRotation;
    format.sPortraitRotation = format.sLandscapeRotation;
    format.sLandscapeRotation = portrait;
}

LONG NupCell(PAPERFORMAT& log, const PAPERFORMAT& phys, LONG ga, LONG gb, LONG d, bool turned)
{
    if (turned)
        std::swap(ga, gb);
    const LONG w = static_cast<LONG>(log.dwWidth);
    const LONG h = static_cast<LONG>(log.dwHeight);
    // Each flag governs the two lengths of one case: verticalMargins those used when not turned,
    // horizontalMargins those used when turned. One nonzero margin of the pair is enough to pick
    // the ordinary margins over the minimum ones.
    const bool verticalMargins = log.wTopMargin != 0 || log.wBottomMargin != 0;
    const bool horizontalMargins = log.wLeftMargin != 0 || log.wRightMargin != 0;
    // Each axis of the sheet as the grid divides it: the long way keeps both margins, the
    // other the larger margin twice over.
    const LONG heightBoth = verticalMargins ? h - 2 * Max(log.wTopMargin, log.wBottomMargin)
                                            : h - 2 * Max(log.wMinTopMargin, log.wMinBottomMargin);
    const LONG widthLeftRight = verticalMargins ? w - log.wLeftMargin - log.wRightMargin
                                                : w - log.wMinLeftMargin - log.wMinRightMargin;
    const LONG heightTopBottom = horizontalMargins ? h - log.wTopMargin - log.wBottomMargin
                                                   : h - log.wMinTopMargin - log.wMinBottomMargin;
    const LONG widthBoth = horizontalMargins ? w - 2 * Max(log.wLeftMargin, log.wRightMargin)
                                             : w - 2 * Max(log.wMinLeftMargin, log.wMinRightMargin);
    LONG hc = 0;
    LONG wc = 0;
    // hc is the room for the page's height and wc for its width. A square grid keeps the page
    // upright on the sheet; an unequal one lays it across, so hc then comes from the sheet's
    // width. Neither grid count may be 0.
    if (ga == gb) {
        hc = (turned ? heightTopBottom : heightBoth) / ga;
        wc = (turned ? widthBoth : widthLeftRight) / gb;
    } else if (turned) {
        hc = widthBoth / ga;
        wc = heightTopBottom / gb;
    } else {
        hc = widthLeftRight / ga;
        wc = heightBoth / gb;
    }
    const LONG physWidth = static_cast<LONG>(phys.dwWidth);
    const LONG physHeight = static_cast<LONG>(phys.dwHeight);
    if (physWidth <= 0 || physHeight <= 0 || d <= 0)
        return d;
    // The tighter direction sets the resolution. A 4960 x 7016 sheet without margins, the same
    // page, a 1 x 2 grid and d 600 give hc 4960 and wc 3508, so u is 424 and the cell 3504 x 4952.
    const LONG u = static_cast<LONG>(std::min(int64_t{d} * hc / physHeight, int64_t{wc} * d / physWidth));
    if (u <= 0)
        return d;
    const LONG v = RoundDownTo8(int64_t{u} * physHeight / d);
    const LONG a = RoundDownTo8(int64_t{u} * physWidth / d);
    log.dwWidth = static_cast<DWORD>(a);
    log.dwHeight = static_cast<DWORD>(v);
    // The sheet's margins were taken off before the division, so the cell must not carry them
    // again.
    ClearMargins(log);
    log.wMinLeftMargin = log.wMinRightMargin = log.wMinTopMargin = log.wMinBottomMargin = 0;
    return u;
}
