// The search for black-only stretches along the paper feed, in steps of one map cell.
#include <algorithm>

#include "inc/page_data.h"
#include "inc/page_scan.h"

namespace {

// Content without colour is a black-only cell. Class 2 counts as colour here, though it does not
// set dwColorOnPage.
struct Cell {
    bool content; // classes 0, 1 or 2
    bool colour;  // classes 1 or 2
};

} // namespace

int32_t PageScanInfo::GetNextKArea(PUBLICPAGEDATA* page, WORD start, WORD* first, WORD* last, WORD resolution)
{
    if (page == nullptr || first == nullptr || last == nullptr)
        return -4;
    *first = *last = kPSINone;
    // A coarser asked resolution than the map's is taken as the map's own.
    const int32_t ratio = resolution != wResolution && wResolution != 0 ? std::max(resolution / wResolution, 1) : 1;
    const int32_t cell = 1 << geometry_.shift;
    // The feed runs along the height for an unrotated portrait page or a rotated landscape one,
    // otherwise along the width.
    const bool portraitFeed = (page->wOrientation == 1) != (dwRotated != 0);
    const bool mirrored = page->pfSheet.sLandscapeRotation == 270 && page->wOrientation == 2;
    const int32_t end = portraitFeed ? geometry_.height : geometry_.width;

    // Looks at a band one cell deep across the full page. The edges are locals because FlagsUnder
    // changes them.
    const auto probe = [&](int32_t at) {
        int32_t left = portraitFeed ? 0 : at;
        int32_t right = portraitFeed ? geometry_.width - 1 : at + cell - 1;
        int32_t top = portraitFeed ? at : 0;
        int32_t bottom = portraitFeed ? at + cell - 1 : geometry_.height - 1;
        DWORD flags[kPSIClasses];
        FlagsUnder(left, top, right, bottom, mirrored, flags);
        return Cell{flags[0] || flags[1] || flags[2], flags[1] || flags[2]};
    };

    // Converted to map resolution and rounded down to a cell: 100 with 8-pixel cells gives 96.
    int32_t w = start / ratio / cell * cell;
    int32_t found = -1;
    int32_t foundLast = -1;
    while (w < end && found < 0) {
        // Content at a non-zero position may be the tail of an earlier stretch, so it is skipped;
        // only at 0 can a stretch begin at once.
        if (w != 0) {
            while (w < end && probe(w).content)
                w += cell;
        }
        while (w < end && !probe(w).content)
            w += cell;
        if (w >= end)
            break;
        if (probe(w).colour) {
            w += cell;
            continue;
        }
        const int32_t stretch = w;
        int32_t lastEmpty = -1;
        for (w += cell; w < end; w += cell) {
            const Cell c = probe(w);
            if (c.colour)
                break;
            if (!c.content)
                lastEmpty = w;
        }
        // With no colour up to the end, the stretch closes at w, the first cell boundary at or
        // past the end.
        if (w >= end) {
            found = stretch;
            foundLast = w;
        } else if (lastEmpty >= 0) {
            found = stretch;
            foundLast = lastEmpty;
        } else {
            // Black running into colour with no empty cell between is dropped, and the search
            // resumes past the colour cell.
            w += cell;
        }
    }
    if (found >= 0) {
        *first = static_cast<WORD>(found * ratio);
        *last = static_cast<WORD>(foundLast * ratio);
    }
    return 0;
}
