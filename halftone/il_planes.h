#pragma once
// Per output row: the state of every plane of the raster, the choice of its row routine,
// and the run of the routines.
#include <cstdint>

#include "halftone/il_world.h"

// -1400 when the raster does not fit the configuration.
int32_t HTSetupPlanes(ILWorld& world);
void HTSelectRowRoutine(const ILWorld& world, ILPlaneState& plane);
void HTPlanesRun(ILWorld& world);
