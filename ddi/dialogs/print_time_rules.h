#pragma once
// The print-time options dialog's rules that need no window: which media it lists, which quality a
// media change takes, when the two-sided controls are offered and the two-sided mode a choice
// gives.
#include <optional>
#include <string_view>

#include "inc/capability_records.h"

namespace print_time {

// A bit of a media entry's flag byte (the high byte of its code); inc/two_sided.h has the
// media that take two-sided printing.
inline constexpr BYTE kMediaInReport = 0x80;

inline BYTE MediaFlagByte(WORD mediaCode)
{
    return static_cast<BYTE>(mediaCode >> 8);
}

// Whether an entry is offered; `allowed` is the capability query's answer for the page.
bool MediaListed(WORD mediaCode, bool twoSidedSelected, bool report, bool allowed);

// The quality an entry prefers: 0 or 2 when its flag words say so (0 also for the option flags 0x80
// and 0x400), else 1.
WORD PreferredQuality(const MEDIAENTRY& entry, WORD optionFlags);

// The page's quality after a media change, `before` and `after` giving the reported resolution of
// each quality under the old and new media: the one whose resolution stays that of the page's
// quality, the preferred one first.
WORD QualityAfterMediaChange(WORD quality, WORD preferred, const DWORD before[3], const DWORD after[3]);

struct TwoSidedConditions {
    DWORD dialogFlags;
    DWORD portType;
    // The printer's "DuplexBooklet" value; none when it cannot be read.
    std::optional<std::u16string_view> duplexBooklet;
    WORD optionFlags;
    bool report;
    WORD layout;
};
bool TwoSidedControlsAllowed(const TwoSidedConditions& conditions);

// The device context's two-sided mode for a selection (1 none, 2 or 3), turned on a landscape page
// and turned back by the N-up layouts that turn the sheet.
WORD TwoSidedMode(WORD selection, bool landscape, WORD layout, BYTE nupCode);

} // namespace print_time
