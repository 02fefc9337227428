#pragma once
// Fixtures of the text tests: a recorded page played through the real render engine into
// one-bit bands, read back as a page of pixels, and text packets as the driver entry makes them.
#include <string>
#include <vector>

#include "render/test/rb_test_support.h"

namespace qx::render::test {

// A page of one-bit pixels, rows top to bottom; ink is 0 in the bands.
struct PageRaster {
    int width = 0;
    int height = 0;
    std::vector<BYTE> ink; // 1 where inked

    bool Ink(int x, int y) const { return ink[static_cast<size_t>(y) * width + x] != 0; }
    int Count() const;
    // The smallest rectangle holding every inked pixel (right and bottom exclusive).
    KVRECT Bounds() const;
};

// Plays every band of a closed page's list in band format 0.
PageRaster PlayMono(RecordedPage& page);

// A text packet: `text` at `em` pixels of the packet's resolution in `face`, each glyph
// `advance` pixels right of the one before, from the baseline point (x, y); its ink rectangle.
std::vector<BYTE> TextPacket(std::u16string_view face, std::u16string_view text, LONG em, LONG x, LONG y, LONG advance,
                             const RECTL& ink, DWORD colour = 0x000000, DWORD style = 0);

} // namespace qx::render::test
