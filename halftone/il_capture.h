#pragma once
// Debug capture, switched by resource 995 (the shipped word is 0: nothing is made). Bit 0
// times the conversion and the plane routines into "<base>.tmg", bits 1 and 2 open
// "<base>.cfg" and "<base>.inp", bit 3 keeps the name "<base>.ipp"; the base name is the
// last component of resource 996. The files go into a fresh private directory under the
// temporary directory, never into a shared or fixed place.
#include <cstdint>
#include <string>

#include "halftone/il_world.h"

// Allocates the capture block and opens what the switches ask for.
int32_t ILCaptureOpen(ILWorld& world);
// Writes the timings, closes the files and frees the capture block.
void ILCaptureClose(ILWorld& world);

// Stopwatch brackets of the band loop; nothing happens while timing is off.
void ILCaptureTimeStart(ILWorld& world, bool conversion);
void ILCaptureTimeStop(ILWorld& world, bool conversion);

// Creates a new directory only this user can enter, under $TMPDIR (or /tmp); "" when it
// cannot be made.
std::string ILCaptureMakeDirectory();
