#pragma once
// Rows of a photograph in miniature for the band tests, in every input format: slow colour
// waves, a white margin and a white gap wide enough for whole blank groups, a near-white
// patch, a dark patch, every fifth row white. The pattern repeats every 157 pixels.
#include <array>
#include <cstdint>

#include "halftone/test_host.h"

namespace qx::halftone::test {

inline constexpr uint16_t kPhotoPeriod = 157; // not whole bytes of dots

// The palette of indexed rows: a colour cube of 6 x 7 x 6 steps, white at 255.
uint32_t PaletteColour(uint16_t index);
// Row r of the photograph, `width` pixels; the separated-ink format (5) takes black at its
// own width.
InputRow PhotoRow(uint32_t format, int r, uint16_t width, uint16_t blackWidth);

} // namespace qx::halftone::test
