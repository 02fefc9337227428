#pragma once
// Diffusion records against plane levels: a record's top level must be one its plane can
// print, or the one-bit routines (which print odd levels only) lose every even level and
// coverage falls as ink rises.
#include <cstdint>

#include "halftone/il_world.h"

// A mode record serves every page of its print mode, quality and media, and its black
// diffusion record is made for a black of four levels. A black plane with fewer levels than
// that record prints (two, on the grey pages of a black plane alone and in the modes whose
// black has one bit) takes the two-level record. 0, or -1415 when the mode's record is
// missing.
int32_t ILChooseBlackRecord(ILWorld& world, const ILConfiguration& configuration);

// 0 when every plane whose routine reads a diffusion record has levels for the record's
// top level; -1400 when one has not; -1415 when a record is missing.
int32_t ILRecordLevelsFit(const ILWorld& world, const ILConfiguration& configuration);
