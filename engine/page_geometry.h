#pragma once
// The geometry steps of the page data: turning, halving and scaling paper formats and
// placing the application's page on the sheet. Products are computed in 64 bits; a step
// that would divide by a zero or negative extent gives -4 and leaves the record as it was
// up to that step.
#include "inc/page_data.h"
#include "inc/paper_format_extent.h"

namespace qx::engine {

inline constexpr int32_t kGeometryRefused = -4;

// a × b / c rounded half up, in hundredths; c must not be 0.
DWORD MulDivRound(DWORD a, DWORD b, DWORD c);

void RotateMargins(PAPERFORMAT& format);
void QuarterTurn(PAPERFORMAT& format);

void CentreOnSheet(const PUBLICPAGEDATA& pd, DeviceContext& dc);
// The page scaled by percent (0: as large as the sheet allows); returns the percent.
int32_t ScaleToFit(PUBLICPAGEDATA& pd, DWORD percent);
void TurnSheet(PUBLICPAGEDATA& pd);
void HalfSheet(PUBLICPAGEDATA& pd);
// The page fitted into one cell of an a × b grid on the sheet; returns the columns.
int32_t NupCell(PUBLICPAGEDATA& pd, WORD a, WORD b);

} // namespace qx::engine
