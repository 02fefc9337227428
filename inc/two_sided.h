#pragma once
// Which media and which layouts take two-sided printing. The settings sheet narrows its media
// list by it, the print-time dialog offers its two-sided controls by it, and the print host,
// which has neither, refuses what they would not offer.
#include <algorithm>
#include <array>

#include "inc/privdevmode.h"

// The bit of a capability media id that marks a media printed on both sides.
inline constexpr WORD kMediaTakesTwoSided = 0x0400;

inline bool MediaTakesTwoSided(WORD mediaId)
{
    return (mediaId & kMediaTakesTwoSided) != 0;
}

// A banner is one endless sheet, a poster's tiles are pasted side by side, a booklet orders
// the sides of its folded sheets itself and an oversize page prints as two halves of one side.
inline bool LayoutTakesTwoSided(WORD layout)
{
    constexpr std::array<WORD, 5> kOneSided = {kLayoutBanner, kLayoutPoster, kLayoutBooklet, kLayoutFirstHalf,
                                               kLayoutSecondHalf};
    return std::find(kOneSided.begin(), kOneSided.end(), layout) == kOneSided.end();
}
