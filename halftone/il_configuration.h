#pragma once
// Configuration processing: accepting a new ILConfiguration into the world, planning its
// buffers and tables, and releasing it.
#include <cstdint>

#include "halftone/il_world.h"

int32_t ILSetConfiguration(ILWorld& world, ILConfiguration& configuration);
// Whether a configuration (its planes read through its own pointer) is the world's current one.
bool ILSameConfiguration(const ILWorld& world, const ILConfiguration& configuration);
// Frees every buffer and table and deletes the converter; the world is then unconfigured.
int32_t ILReleaseConfiguration(ILWorld& world);
// Counts (allocate false) or allocates and loads (allocate true) the configuration's
// buffers and tables.
int32_t ILPlanMemory(ILWorld& world, const ILConfiguration& configuration, uint32_t* count, bool allocate);

// The most output dots a row may have.
inline constexpr int32_t kMaxRowDots = 32760;
