#pragma once
// The row routines: each turns one plane's converted ink bytes into 1 to 3 bit planes of
// the output raster, reading its plane state (and, for the pair and triple routines, its
// partners' states).
#include <cstdint>

#include "halftone/il_world.h"

// Ordered dither (methods 0, 7, 8).
void HTRowDither(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);
void HTRowDitherMMX(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);
void HTRowDitherMulti(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);

// Error diffusion with noise thresholds (method 1; K and Y of methods 5 and 6).
void HTRowDiffuse(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);
void HTRowDiffuseAniso(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);
void HTRowDiffuseAniso1200(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);
void HTRowDiffuseMulti(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);
void HTRowDiffuseMulti8(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);

// Paired cyan and magenta diffusion (methods 5 and 6).
void HTRowDiffusePair(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);
void HTRowDiffusePairMulti(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);
void HTRowDiffusePairMulti8(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);

// Floyd-Steinberg diffusion with dot spacing (method 4; K of method 6).
void HTRowDiffuseFS(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);
void HTRowDiffuseFSMulti(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);

// Threshold-modulated diffusion (method 9).
void HTRowModulated(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);
void HTRowModulatedMulti(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);
void HTRowModulatedMulti8(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);
void HTRowModulatedPair(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);
void HTRowModulatedPairMulti(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);
void HTRowModulatedPairMulti8(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);
void HTRowModulatedTriple(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);
void HTRowModulatedTripleMulti(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);

// A plane that its partner's routine writes.
void HTRowPartner(ILPlaneState* planes, uint16_t index, const uint16_t* inkIndex);
