#pragma once
// Which pixels the class-based stages change, and how: shared with the trainer, which must
// pick its samples by the same rules.
#include "enhance/classes/luminance_plane.h"

namespace qx::enhance {

// Channel byte offsets within a pixel.
inline constexpr int kBlue = 0;
inline constexpr int kGreen = 1;
inline constexpr int kRed = 2;

// Same-size filter: below kFilterFlat of 3 x 3 luminance range the pixel stays, up to
// kFilterTextured it takes the 3 x 3 means, above it a class filter for each channel whose
// own 3 x 3 range reaches the channel's threshold.
inline constexpr float kFilterFlat = 3.0f;
inline constexpr float kFilterTextured = 15.0f;
struct ChannelThreshold {
    int channel;
    int threshold;
};
inline constexpr ChannelThreshold kFilteredChannels[3] = {{kRed, 25}, {kGreen, 13}, {kBlue, 68}};

// 2x interpolator: from kInterpolatorEdge of range a block may change, from kHighContrast a
// trained class does it, below the fixed kernel; a channel takes part when its centre
// stands that far from the window's extreme.
inline constexpr float kInterpolatorEdge = 15.0f;
inline constexpr float kHighContrast = 55.0f;
inline constexpr int kActivityThreshold[3] = {68, 13, 25}; // blue, green, red

// Dithered areas keep their doubled blocks: many unchanged neighbours, or all changed ones
// alike.
inline bool LooksDithered(const NeighbourFeatures& f)
{
    return f.zeros > 5 || f.zeros + f.equalRun == 9;
}

} // namespace qx::enhance
