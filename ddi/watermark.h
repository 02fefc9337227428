#pragma once
// The watermark record the page machine prepares for the watermark drawing.
#include "ddi/ddi_job.h"
#include "inc/page_data.h"

struct DDIWatermark {
    WORD height;
    DWORD rotated;
    DWORD customAngle;
    DWORD spread;
    SHORT angle;
    DWORD color;
    DWORD working;
    WCHAR faceName[50];
    WCHAR text[50];
    BYTE style;
};

namespace ddi {

inline constexpr WORD kWatermarkSpread = 0x200;
inline constexpr WORD kWatermarkFirstPageOnly = 0x400;
inline constexpr WORD kWatermarkBeforeContent = 0x800;

void DDIPrepareWatermark(const DeviceContext* dc, DDIWatermark* watermark, const PUBLICPAGEDATA* pd);

} // namespace ddi
