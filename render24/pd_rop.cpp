/*
 * Maps a raster code to a function on one destination byte and one pattern byte. The logical
 * operations work on whole byte values: not is 255 - v, and is the smaller byte, or is the larger.
 */
#include "render24/pd_rop.h"

#include <algorithm>

namespace qx::render24 {
namespace {

uint8_t Inv(int v)
{
    return static_cast<uint8_t>(255 - v);
}

// Unlike an exclusive or, applying this twice need not restore the byte: 200 against 50 gives 150,
// then 100.
uint8_t Difference(uint8_t d, uint8_t p)
{
    return static_cast<uint8_t>(d > p ? d - p : p - d);
}

} // namespace

// The accepted codes have both hex digits among 0, 5, A and F, which are the codes whose result
// does not depend on a source.
std::optional<PdOp> PdRop(uint8_t code)
{
    switch (code) {
    case 0x00: return [](uint8_t, uint8_t) -> uint8_t { return 0; };
    case 0x05: return [](uint8_t d, uint8_t p) { return Inv(std::max(d, p)); };
    case 0x0A: return [](uint8_t d, uint8_t p) { return std::min(d, Inv(p)); };
    case 0x0F: return [](uint8_t, uint8_t p) { return Inv(p); };
    case 0x50: return [](uint8_t d, uint8_t p) { return std::min(p, Inv(d)); };
    case 0x55: return [](uint8_t d, uint8_t) { return Inv(d); };
    case 0x5A: return [](uint8_t d, uint8_t p) { return Difference(d, p); };
    case 0x5F: return [](uint8_t d, uint8_t p) { return Inv(std::min(d, p)); };
    case 0xA0: return [](uint8_t d, uint8_t p) { return std::min(d, p); };
    case 0xA5: return [](uint8_t d, uint8_t p) { return Inv(Difference(d, p)); };
    case 0xAA: return [](uint8_t d, uint8_t) { return d; };
    case 0xAF: return [](uint8_t d, uint8_t p) { return std::max(d, Inv(p)); };
    case 0xF0: return [](uint8_t, uint8_t p) { return p; };
    case 0xF5: return [](uint8_t d, uint8_t p) { return std::max(p, Inv(d)); };
    case 0xFA: return [](uint8_t d, uint8_t p) { return std::max(d, p); };
    case 0xFF: return [](uint8_t, uint8_t) -> uint8_t { return 255; };
    default: return std::nullopt;
    }
}

} // namespace qx::render24
