#pragma once
// The check value that names a job and an application in the printer's usage line: CRC-16 with
// the reflected polynomial 0xA001 and initial value 0, where 0 (and no bytes) reads 0xFFFF so
// that the printer never sees an empty check.

#include <cstdint>
#include <string_view>

namespace qx {

constexpr uint16_t UsageCrc16(std::string_view bytes)
{
    uint16_t crc = 0;
    for (const char c : bytes) {
        auto byte = static_cast<uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit, byte >>= 1)
            crc = ((crc ^ byte) & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc == 0 ? 0xFFFF : crc;
}

static_assert(UsageCrc16("123456789") == 0xBB3D);

} // namespace qx
