#pragma once
// Resolutions the paper queries accept, and scaling from 1/300 inch to them.
#include <cstdint>
#include <optional>

#include "platform/win/types.h"

namespace qx::capdb {

// 2400 dpi = 0, 1200 = 1, 600 = 2, 300 = 3, 150 = 4, 75 = 5; nothing for any other.
std::optional<int> ResolutionCode(WORD dpi);

// A length in 1/300 inch at the resolution of `code` (truncating below 300 dpi).
int64_t ScaleFrom300(int64_t value, int code);

} // namespace qx::capdb
