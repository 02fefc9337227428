#pragma once
// The band player: reads a band's op bytes, keeps the op registers, selects list objects by id
// and calls the engine's routine slots for every drawing op.
#include <cstdint>

#include "render/engine/render_engine.h"

namespace qx::render {

// Runs the ops of the band record; returns the band status as a sign-extended 16-bit value.
int32_t REExecuteOps(RenderEngine* e, const uint8_t* bandRecord);
// Op 50: `count` one-row spans; the registers are restored afterwards.
int32_t REFillScanList(RenderEngine* e);
// Band state at the start of every band; the pixel values of the colours as op 27 sets them.
void ResetBandState(RenderEngine* e);
void SetColours(RenderEngine* e, uint32_t backgroundMode, uint32_t foreground, uint32_t background);

}  // namespace qx::render
