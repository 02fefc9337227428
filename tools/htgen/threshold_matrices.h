#pragma once
// Threshold matrices of ordered dither and of the diffusion methods' dithered dots:
// a header (height - 1, row width, phases for K, first and second colour rows), then the rows.
#include "tools/htgen/table.h"

namespace qx::htgen {

Table DitherMatrix100(); // method 0: the 8x8 Bayer matrix 4B + 2, repeated across 64 bytes
Table DiffusionMatrix102(); // methods 1, 4, 5, 6: a 128x128 Bayer matrix scaled to 1..255
Table DitherMatrix103(); // method 7: 40x120, a 40x40 tile of interleaved gradient noise
Table ClusterMatrix105(); // method 8: an 8x8 clustered-dot matrix repeated across 64 bytes

} // namespace qx::htgen
