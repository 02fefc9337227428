/*
 * Turns a dpi value into its index in a list where each step halves the resolution, which lets
 * lengths be scaled by plain shifts.
 */
#include "capdb/resolution.h"

#include <array>

namespace qx::capdb {
namespace {

constexpr std::array<WORD, 6> kResolutions = {2400, 1200, 600, 300, 150, 75};
constexpr int k300DpiCode = 3;

} // namespace

std::optional<int> ResolutionCode(WORD dpi)
{
    for (size_t code = 0; code < kResolutions.size(); ++code) {
        if (kResolutions[code] == dpi)
            return static_cast<int>(code);
    }
    return std::nullopt;
}

int64_t ScaleFrom300(int64_t value, int code)
{
    // With a value of 300, code 1 shifts left by 2 to 1200 and code 5 shifts right by 2 to 75.
    return code <= k300DpiCode ? value << (k300DpiCode - code) : value >> (code - k300DpiCode);
}

} // namespace qx::capdb
