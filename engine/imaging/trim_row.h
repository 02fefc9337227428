#pragma once
// Narrowing a row to its non-zero bytes.
#include <cstdint>

// A row: its bytes, the first byte in use and the count of bytes in use.
struct TrimRowDesc {
    const uint8_t* row;
    uint16_t firstByte;
    uint16_t byteCount;
};

// Skips whole zero dwords from both ends (and the zero bytes after the last non-zero one);
// the first byte is then rounded down to a multiple of 8 and the count runs from there to
// the last non-zero byte. A row of zeros gets first byte and count 0.
void TrimRowExtent(TrimRowDesc& desc);
