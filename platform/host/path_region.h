#pragma once
// A filled path as a region: the pixels whose centres lie inside its figures.
#include "platform/gdi/path.h"

#include <vector>

namespace qx::host {

// Rectangles within `limit`, rows of equal spans merged; figures are closed, inside is
// by FP_WINDINGMODE or the alternate rule. Curves must have been flattened.
std::vector<RECTL> PathRegion(const gdi::Path& flat, FLONG options, const RECTL& limit);

} // namespace qx::host
