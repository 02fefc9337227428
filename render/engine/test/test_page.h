#pragma once
// A page that uses every band op and every kind of object, recorded for any band height, and
// played band by band into one raster: the fixture of the band player's end-to-end tests and
// benchmarks.
#include <cstdint>
#include <vector>

#include "render/engine/test/engine_test_support.h"

namespace qx::render::test {

inline constexpr int kTestPageWidth = 96;
inline constexpr int kTestPageRows = 100;

// The page's list for bands of `bandHeight` rows: objects, then each band's first record
// (id 1000 + band) continued in a type-9 record (id 2000 + band).
void RecordEveryOpPage(RenderPrimitiveList& list, int bandHeight);
// The band records' ids, in band order.
std::vector<uint32_t> BandIds(int bandHeight);

// Plays every band of `list` into band bitmaps of `bandHeight` rows and returns the page's
// rows (planes one after another, as in the band bitmaps); empty when a band fails.
std::vector<uint8_t> PlayPage(RenderPrimitiveList& list, uint32_t mode, int bandHeight, int width = kTestPageWidth,
                              int rows = kTestPageRows);

}  // namespace qx::render::test
