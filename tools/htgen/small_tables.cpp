#include "tools/htgen/small_tables.h"

#include <algorithm>
#include <string_view>

namespace qx::htgen {

// Five rows of four equal gains (K, C, M, Y), 128 = 1.0.
Table InkGains140()
{
    Table table{140, {}};
    for (const uint8_t gain : {96, 112, 128, 144, 160})
        table.bytes.insert(table.bytes.end(), 4, gain);
    return table;
}

// The switch word is 0: no capture file is made.
Tables DebugCapture()
{
    constexpr std::string_view kBasePath = "c:\\cooldbg";
    Table switches{995, {}};
    AppendLittleEndian<uint16_t>(switches.bytes, 0);
    // Its length, the path and a NUL, made at their size in one go: grown a byte at a time,
    // the vector's growth after the insert misleads GCC into a false -Wstringop-overflow.
    Table path{996, Bytes(kBasePath.size() + 2, 0)};
    path.bytes.front() = static_cast<uint8_t>(kBasePath.size());
    std::copy(kBasePath.begin(), kBasePath.end(), path.bytes.begin() + 1);
    return {switches, path};
}

} // namespace qx::htgen
