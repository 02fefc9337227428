#pragma once
// Little-endian byte building for the capability resources.
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace qx::capgen {

using Bytes = std::vector<uint8_t>;

// The records are packed with the little-endian layout of the stored format, so on a
// little-endian host their memory image is their stored image.
static_assert(std::endian::native == std::endian::little, "capgen must run on a little-endian host");

template <typename Record>
    requires std::is_trivially_copyable_v<Record>
void AppendRecord(Bytes& out, const Record& record)
{
    const auto* first = reinterpret_cast<const uint8_t*>(&record);
    out.insert(out.end(), first, first + sizeof(Record));
}

template <std::integral Value>
void AppendLittleEndian(Bytes& out, Value value)
{
    auto bits = static_cast<std::make_unsigned_t<Value>>(value);
    for (size_t i = 0; i < sizeof(Value); ++i) {
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
}

} // namespace qx::capgen
