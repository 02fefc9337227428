#pragma once
// The raster mode of a page as the render pipeline hands it to the encapsulator: the plane
// count and per plane entry its resolutions and format code (level word).
#include <cstddef>

#include "platform/win/types.h"

#pragma pack(push, 1)
struct RASTERMODEPLANE {
    WORD wXResolution;
    WORD wYResolution;
    DWORD dwFormat;
};

struct RASTERMODE {
    WORD wPlaneCount;
    RASTERMODEPLANE planes[6];
};
#pragma pack(pop)
static_assert(sizeof(RASTERMODE) == 50 && offsetof(RASTERMODE, planes) == 2);
