#pragma once
// The configuration's ink table: the mode record's table with the tone curve, tint,
// colour adjustment, grey output, ink gains and ink compensation folded into its nodes.
#include <cstdint>

#include "halftone/il_world.h"

int32_t ILBuildColorTable(ILWorld& world, const ILConfiguration& configuration);

// The row of resource 140 for a gain code: 96, 112, 128 (unity), 144 or 160.
int ILGainRow(uint32_t gainCode);
// The tone curve resource for a tone-curve code, or 0 for none.
uint16_t ILToneCurveId(uint32_t toneCurveCode);
// v x gain / 128, or 255 once v x gain reaches 32768.
uint8_t ILApplyGain(uint8_t value, uint8_t gain);
