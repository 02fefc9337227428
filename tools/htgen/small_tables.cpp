#include "tools/htgen/small_tables.h"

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
    Table path{996, {static_cast<uint8_t>(kBasePath.size())}};
    path.bytes.insert(path.bytes.end(), kBasePath.begin(), kBasePath.end());
    path.bytes.push_back(0);
    return {switches, path};
}

} // namespace qx::htgen
