#pragma once
// The band loop: input rows pulled from the engine, converted to ink rows and halftoned
// into the output rasters the engine lends; and the skipping of blank bands.
#include <cstdint>

#include "halftone/il_world.h"

int32_t ILHalfToneBand(ILWorld& world, uint32_t rows, void* user);
int32_t ILSkipWhiteSpace(ILWorld& world, uint32_t rows);
