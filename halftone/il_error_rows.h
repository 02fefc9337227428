#pragma once
// The diffusion state that runs down a page: one error row (16-bit cells, a spare cell on
// each side) and for some methods one distance row per ink.
#include <cstdint>

#include "halftone/il_world.h"

bool ILDiffusesErrors(uint32_t method);

// First band of a page: row counter 0 and every row reset.
void HTResetErrorRows(ILWorld& world);
// Every row reset as at a page start (noise again in method 9); the row counter stays.
void ILResetErrorCells(ILWorld& world);
// The stretches of input pixels whose cells an output row clears before it runs.
struct ILErrorClears {
    struct Stretch {
        int32_t from, to;
    };
    Stretch stretches[2];
    int count;
};

// Before an output row: clears the rows after blank input, widens the run by 8 pixels to
// the left, clears what the last run left outside this one and points the rows at the
// run's first dot. With `deferred`, the stretches outside the run are recorded there for
// whoever diffuses the rows next, instead of cleared now.
void HTAdvanceErrorRows(ILWorld& world, ILErrorClears* deferred = nullptr);
// True when the next advance resets every row (blank input after ink).
bool ILAdvanceResetsRows(const ILWorld& world);
// Clears the cells of input pixels [from, to) in the rows of one ink slot.
void ILClearErrorStretch(const ILWorld& world, int slot, int32_t from, int32_t to);
