#pragma once
// Diffusion records against plane levels: a record's top level must be one its plane can
// print, or the one-bit routines (which print odd levels only) lose every even level and
// coverage falls as ink rises.
#include <cstdint>

#include "halftone/il_world.h"

// A mode record serves the colour and the grey pages of its print mode, quality and media,
// and its black diffusion record is made for the colour pages' black. A grey page on a
// black plane alone may have fewer levels than that record prints (two where the colour
// pages have four): its black takes the two-level record. 0, or -1415 when the mode's
// record is missing.
int32_t ILChooseGreyBlackRecord(ILWorld& world, const ILConfiguration& configuration);

// 0 when every plane whose routine reads a diffusion record has levels for the record's
// top level; -1400 when one has not; -1415 when a record is missing.
int32_t ILRecordLevelsFit(const ILWorld& world, const ILConfiguration& configuration);
