#pragma once
// Debug capture, switched by resource 995 (the shipped word is 0: nothing is made). Bit 0
// times the conversion and the plane routines into "<base>.tmg", bits 1 and 2 open
// "<base>.cfg" and "<base>.inp", bit 3 keeps the name "<base>.ipp"; the base path is
// resource 996.
#include <cstdint>

#include "halftone/il_world.h"

// Allocates the capture block and opens what the switches ask for.
int32_t ILCaptureOpen(ILWorld& world);
// Writes the timings, closes the files and frees the capture block.
void ILCaptureClose(ILWorld& world);

// Stopwatch brackets of the band loop; nothing happens while timing is off.
void ILCaptureTimeStart(ILWorld& world, bool conversion);
void ILCaptureTimeStop(ILWorld& world, bool conversion);
