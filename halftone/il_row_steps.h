#pragma once
// The steps of an output row that the band loop and the run-ahead pipeline share, always
// taken on the caller's thread and in row order.
#include <cstdint>

#include "halftone/il_world.h"

// Locks the band's blocks and points the converted rows at their buffers.
int32_t ILLockBand(ILWorld& world);
// Gives a raster back with the band's blocks unlocked, as the engine asked (they may move
// meanwhile); relocks them and keeps the error-row positions on their cells.
int32_t ILSendUnlocked(ILWorld& world, KVRaster* raster, void* user);
// Method 9 moves every ink's mask phase on by a row (two for black with more rows).
void ILAdvancePhases(ILWorld& world);
// The matrix rows of the row, then the conversion of its run into the ink rows.
void ILConvertRow(ILWorld& world);
