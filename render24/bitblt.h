#pragma once
// Bit-block transfers into the colour band under any ROP3.
#include <cstdint>

#include "inc/rp_interface.h"

namespace qx::render24 {

struct BltRequest {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    const BITMAP_DESC* source = nullptr;
    uint8_t code = 0;
    const RPBrush* brush = nullptr;
    uint32_t foreground = 0; // a 0 source bit; P without a brush
    uint32_t background = 0; // a 1 source bit
    const uint8_t* colourTable = nullptr; // blue, green, red
    uint32_t colourCount = 0;
    int firstBit = 0;
    bool forceProgram = false; // run the code's form even where a hand-written kernel exists
};

// 0 when done (also when nothing lies inside the band); 1 when the transfer cannot start:
// no usable band, or a code that uses the source without a usable one.
int32_t BitBlt(DeviceContext* dc, const BltRequest& request);

} // namespace qx::render24
