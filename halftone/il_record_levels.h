#pragma once
// Diffusion records against plane levels: a record's top level must be one its plane can
// print, or the one-bit routines (which print odd levels only) lose every even level and
// coverage falls as ink rises.
#include <cstdint>

#include "halftone/il_world.h"

// 0 when every plane whose routine reads a diffusion record has levels for the record's
// top level; -1400 when one has not; -1415 when a record is missing.
int32_t ILRecordLevelsFit(const ILWorld& world, const ILConfiguration& configuration);
