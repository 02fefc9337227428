#pragma once
// Reads of little-endian fields from table bytes, which have no alignment of their own.
#include <cstdint>
#include <cstring>

inline int16_t ReadS16(const uint8_t* bytes, size_t index)
{
    int16_t value;
    std::memcpy(&value, bytes + 2 * index, sizeof value);
    return value;
}

inline uint16_t ReadU16(const uint8_t* bytes, size_t index)
{
    uint16_t value;
    std::memcpy(&value, bytes + 2 * index, sizeof value);
    return value;
}

inline uint32_t ReadU32(const uint8_t* bytes, size_t index)
{
    uint32_t value;
    std::memcpy(&value, bytes + 4 * index, sizeof value);
    return value;
}

// Signed 16-bit arithmetic that wraps modulo 2^16, as the diffusion state does.
inline int16_t Wrap16(int32_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}
