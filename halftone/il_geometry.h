#pragma once
// The plane geometry of a configuration: which inks sit where, how many output dots and
// rows every input pixel and row becomes, and which combinations are accepted.
#include "halftone/il_world.h"

// 1 when the planes form a valid geometry; stores it and the ink-index list in the world.
int ILValidatePlanes(ILWorld& world, const ILConfiguration& configuration);
// 1 when the row routines of the world's method write every bit plane of its planes.
int ILRoutinesServePlanes(const ILWorld& world);
