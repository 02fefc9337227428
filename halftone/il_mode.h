#pragma once
// The mode table (resource 900): one 9-byte record per print mode row, quality and media
// column, naming the ink table, K curve, gains, K enable, halftone method and diffusion
// records of a configuration.
#include <cstdint>

#include "halftone/il_world.h"

// The record's byte offset in the table, or -1 for a print mode, media or quality that
// has no record (-1400).
int32_t ILModeRecordOffset(const ILConfiguration& configuration);

// Reads the record into the world's mode settings and applies the overrides (dither
// override, method-8 flag, print mode 6); may set grey in the caller's record.
int32_t ILReadModeRecord(ILWorld& world, ILConfiguration& configuration, int32_t offset);
