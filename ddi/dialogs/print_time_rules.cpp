/*
 * Works from the arguments alone and keeps no state between calls. PreferredQuality yields 0, 1 or
 * 2, the range QualityAfterMediaChange needs for its `preferred` index. The two-sided functions
 * are independent of these: one decides whether the controls are offered, the other turns a
 * selection into a mode.
 */
#include "ddi/dialogs/print_time_rules.h"

#include <algorithm>

#include "common/c32/csprinterpath.h"
#include "ddi/ddi_job.h"
#include "inc/two_sided.h"

namespace print_time {
namespace {

constexpr DWORD kTwoSidedAllowed = 0x200000;
constexpr DWORD kTwoSidedOnlyOnSomePorts = 0x800000;
constexpr DWORD kPrefersThisQuality = 0x200;
constexpr WORD kOptionsWithoutTwoSided = 0x80 | 0x400 | 0x4;
constexpr WORD kOptionsPreferringBest = 0x80 | 0x400;

} // namespace

bool MediaListed(WORD mediaCode, bool twoSidedSelected, bool report, bool allowed)
{
    const BYTE flags = MediaFlagByte(mediaCode);
    return (!twoSidedSelected || MediaTakesTwoSided(mediaCode)) && (!report || (flags & kMediaInReport) != 0) && allowed;
}

WORD PreferredQuality(const MEDIAENTRY& entry, WORD optionFlags)
{
    if ((entry.dwQuality[0] & kPrefersThisQuality) != 0 || (optionFlags & kOptionsPreferringBest) != 0)
        return 0;
    return (entry.dwQuality[2] & kPrefersThisQuality) != 0 ? 2 : 1;
}

WORD QualityAfterMediaChange(WORD quality, WORD preferred, const DWORD before[3], const DWORD after[3])
{
    // A quality above 2 is measured by entry 2 here, and the check further down keeps it from
    // indexing `after`. `preferred` is not checked and must be 0 to 2.
    const DWORD resolution = before[std::min<WORD>(quality, 2)];
    if (after[preferred] == resolution)
        return preferred;
    if (quality <= 2 && after[quality] == resolution)
        return quality;
    for (const WORD candidate : {WORD{1}, WORD{0}, WORD{2}})
        if (after[candidate] == resolution)
            return candidate;
    return quality;
}

bool TwoSidedControlsAllowed(const TwoSidedConditions& c)
{
    if ((c.dialogFlags & kTwoSidedAllowed) == 0)
        return false;
    if ((c.dialogFlags & kTwoSidedOnlyOnSomePorts) != 0 && c.portType != CSPortParallel && c.portType != CSPortUsb)
        return false;
    // A value that could not be read does not block. One that was read needs '1' as its second
    // character, so "01" passes and "10" fails.
    if (c.duplexBooklet && (c.duplexBooklet->size() < 2 || (*c.duplexBooklet)[1] != u'1'))
        return false;
    return (c.optionFlags & kOptionsWithoutTwoSided) == 0 && !c.report && LayoutTakesTwoSided(c.layout);
}

WORD TwoSidedMode(WORD selection, bool landscape, WORD layout, BYTE nupCode)
{
    WORD mode = 1;
    if (selection == 2)
        mode = landscape ? 3 : 2;
    else if (selection == 3)
        mode = landscape ? 2 : 3;
    // Landscape and a turned sheet cancel out: selection 2 on a landscape page gives 3, then 2
    // again. Mode 1 stays 1.
    if (ddi::TurnsSheet(layout, nupCode))
        mode = mode == 2 ? 3 : mode == 3 ? 2 : mode;
    return mode;
}

} // namespace print_time
