#pragma once
// Per output row: the state of every plane of the raster, the choice of its row routine,
// and the run of the routines.
#include <cstdint>

#include "halftone/il_world.h"

// -1400 when the raster does not fit the configuration.
int32_t HTSetupPlanes(ILWorld& world);
void HTSelectRowRoutine(const ILWorld& world, ILPlaneState& plane);
// True when the routine of a plane is its partner's (which writes the plane's rows too).
bool HTPartnerWritesPlane(const ILWorld& world, const ILPlaneDesc& plane);

// Row descriptors of a plane in the raster: its bit planes, twice over when its rows come
// at twice the raster's row rate; the first (at most 3) are the ones set up and written.
int HTRowsOfPlane(const ILPlaneDesc& plane, const KVRaster& raster);
int HTDescribedRowsOfPlane(const ILPlaneDesc& plane, const KVRaster& raster);
// The bytes from the start of a plane's bit row that its routines may write on a row of the
// configuration's width: whole bytes of dots, so one past the raster row's length where the
// width ends part-way through a byte.
uint32_t HTBitRowReach(const ILWorld& world, const ILPlaneDesc& plane, int bitRow);

// A plane whose rows come at twice the raster's rate runs its routine twice per row.
bool HTRunsTwice(const ILWorld& world, uint16_t plane);
// Runs the routine of plane i of a set-up row (once, or twice with the direction turned).
void HTRunPlane(ILPlaneState* planes, const uint16_t* inkIndex, uint16_t i, bool twice, bool modulated);
// Runs every plane of the world's current row.
void HTPlanesRun(ILWorld& world);
