// The run-slice form of a line: runs of straight (or diagonal) steps separated by slices,
// so that a plotter walks whole runs without an error test per pixel.
#include <algorithm>
#include <utility>

#include "render/rpl_playback.h"

namespace {

struct Step {
    SHORT x;
    SHORT y;
};

} // namespace

void RESetupLine(SHORT x1, SHORT y1, SHORT x2, SHORT y2, RELineSegment& line, BYTE /*penStyle*/)
{
    const SHORT givenX1 = x1, givenY1 = y1, givenX2 = x2, givenY2 = y2;
    bool exchanged = false;
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        exchanged = true;
    }
    const int dx = x2 - x1;
    const int signedDy = y2 - y1;
    const SHORT yStep = signedDy < 0 ? -1 : 1;
    const int dy = signedDy < 0 ? -signedDy : signedDy;

    const bool xMajor = dx >= dy;
    const int major = xMajor ? dx : dy;
    const int minor = xMajor ? dy : dx;
    Step straight = xMajor ? Step{1, 0} : Step{0, yStep};
    Step diagonal{1, yStep};

    int m = std::min(minor, major - minor);
    bool extraFirst = xMajor ? signedDy < 0 : true;
    bool diagonalRuns = false;
    if (minor > major - minor) {
        diagonalRuns = true;
        extraFirst = !extraFirst;
    }
    if (major == 2 * m && signedDy < 0) {
        diagonalRuns = !diagonalRuns;
        extraFirst = !extraFirst;
    }
    const Step step = diagonalRuns ? diagonal : straight;
    const Step other = diagonalRuns ? straight : diagonal;

    line = RELineSegment{};
    line.stepX = step.x;
    line.stepY = step.y;
    line.sliceX = static_cast<SHORT>(other.x - step.x);
    line.sliceY = static_cast<SHORT>(other.y - step.y);
    if (m == 0) {
        line.firstRun = static_cast<SHORT>(major);
    } else {
        const int q = major / m;
        int first = q / 2;
        int last = q / 2;
        int e = major - 2 * (q / 2) - q * (m - 1);
        if (e >= 2) {
            ++first;
            ++last;
            e -= 2;
        } else if (e == 1) {
            ++(extraFirst ? first : last);
            e = 0;
        }
        line.runLength = static_cast<SHORT>(q);
        line.runs = static_cast<SHORT>(m - 1);
        line.firstRun = static_cast<SHORT>(first);
        line.lastRun = static_cast<SHORT>(last);
        line.errorUp = static_cast<SHORT>(2 * e);
        line.errorDown = static_cast<SHORT>(2 * e - 2 * m);
        line.initialError = static_cast<SHORT>(4 * e - 2 * m);
    }
    line.x1 = x1;
    line.y1 = y1;
    line.x2 = x2;
    line.y2 = y2;
    if (exchanged) {
        // Every line keeps its given direction: the end point is the pixel left out, so a line
        // walked from its end would lose its start pixel, and a dash pattern starts at the
        // given start point.
        line.x1 = givenX1;
        line.y1 = givenY1;
        line.x2 = givenX2;
        line.y2 = givenY2;
        line.stepX = static_cast<SHORT>(-line.stepX);
        line.stepY = static_cast<SHORT>(-line.stepY);
        line.sliceX = static_cast<SHORT>(-line.sliceX);
        line.sliceY = static_cast<SHORT>(-line.sliceY);
        std::swap(line.firstRun, line.lastRun);
    }
}
