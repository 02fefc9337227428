#pragma once
// The non-white run of an input row, in whole groups of 8 pixels.
#include <cstdint>

#include "halftone/il_world.h"

// Fetches the row through the input callback of the configured format.
int32_t ILFetchInputRow(ILWorld& world, void* user);
// Finds the run of the fetched row; -1400 when the row's descriptors do not hold together.
int32_t ILFindExtent(ILWorld& world);
