#pragma once
// The black-area filter: gives solid black areas of a K C M Y raster a cyan and magenta
// underprint. It holds one row back (it needs the row below), so each call hands out the
// previous row, finished. The caller allocates the context with KFGetBuffSize bytes.
#include <cstdint>

#include "inc/halftone_contract.h"

inline constexpr int32_t kKFRefused = -1410;

extern "C" {
// The context size for four plane descriptors (K, C, M, Y) and the byte lengths of a black
// row and a colour row; 0 when the descriptors cannot be laid out.
uint32_t KFGetBuffSize(const ILPlaneDesc* planes, uint32_t blackRowBytes, uint32_t colourRowBytes);
// 0, or -1410 for planes other than K, C, M, Y in that order with 2, 3, 4 or 8 levels.
int32_t KFInit(void* context, uint32_t printMode, uint32_t media, const ILPlaneDesc* planes, uint32_t blackRowBytes,
               uint32_t colourRowBytes);
// 1 when the previous row, finished, was written to `output`; 0 when the row was only taken
// in; -1410 for an uninitialised context or a raster that does not fit it.
int32_t KFProcessRaster(void* context, const KVRaster* input, KVRaster* output, uint32_t reserved);
// 1 when the held row was written to `output` unfiltered; 0 when no row was held.
int32_t KFFlush(void* context, KVRaster* output, uint32_t reserved);
int32_t KFDeinit(void* context);
}
