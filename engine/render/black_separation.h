#pragma once
// Pure black leaving a band row of 8-bit channels: a dot whose channels are equal and at or
// below the limit is made white and handed to the mask. The loop works on the row alone, so
// its pointers and findings stay in registers rather than in the renderer's members.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/win/types.h"

struct SeparatedRow {
    bool black = false;  // a dot left for the mask
    bool colour = false; // a dot neither black nor white stays
};

// Whether the eight dots from `x` are white in all three channels.
inline bool WhiteOctet(const BYTE* red, const BYTE* green, const BYTE* blue, int x)
{
    uint64_t r = 0;
    uint64_t g = 0;
    uint64_t b = 0;
    std::memcpy(&r, red + x, sizeof r);
    std::memcpy(&g, green + x, sizeof g);
    std::memcpy(&b, blue + x, sizeof b);
    return (r & g & b) == UINT64_MAX;
}

// A single plane is passed as all three channels. `mark` gets the x of every dot separated.
template <class Mark>
SeparatedRow SeparateBlackRow(BYTE* red, BYTE* green, BYTE* blue, int width, BYTE limit, Mark&& mark)
{
    SeparatedRow seen;
    // Mostly white rows: white is black only under a limit of 255, so it passes by the octet.
    const bool whiteSkips = limit < 255;
    for (int x0 = 0; x0 < width; x0 += 8) {
        const int end = std::min(x0 + 8, width);
        if (whiteSkips && end - x0 == 8 && WhiteOctet(red, green, blue, x0))
            continue;
        for (int x = x0; x < end; ++x) {
            const BYTE r = red[x];
            if (r == green[x] && r == blue[x] && r <= limit) {
                red[x] = green[x] = blue[x] = 255;
                seen.black = true;
                mark(x);
            } else {
                seen.colour |= (r & green[x] & blue[x]) != 255;
            }
        }
    }
    return seen;
}
