#pragma once
// Little-endian byte building for the halftoning tables.
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace qx::htgen {

using Bytes = std::vector<uint8_t>;

static_assert(std::endian::native == std::endian::little, "htgen must run on a little-endian host");

template <std::integral Value>
void AppendLittleEndian(Bytes& out, Value value)
{
    auto bits = static_cast<std::make_unsigned_t<Value>>(value);
    for (size_t i = 0; i < sizeof(Value); ++i) {
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
}

// The 28-byte trailer some tables carry after the bytes the library reads: the resource
// type, the table's id and the table-set version 0.19. The library never reads it.
inline void AppendTrailer(Bytes& out, uint16_t id)
{
    constexpr size_t kTrailerSize = 28;
    const size_t start = out.size();
    AppendLittleEndian<uint32_t>(out, 300);
    AppendLittleEndian<uint16_t>(out, id);
    AppendLittleEndian<uint16_t>(out, 0);
    AppendLittleEndian<uint16_t>(out, 19);
    out.resize(start + kTrailerSize, 0);
}

// A byte from a real value: rounded half up and clamped to 0..255.
inline uint8_t ToByte(double value)
{
    const double rounded = value + 0.5;
    if (rounded <= 0.0)
        return 0;
    if (rounded >= 255.0)
        return 255;
    return static_cast<uint8_t>(rounded);
}

} // namespace qx::htgen
