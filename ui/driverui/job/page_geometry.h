#pragma once
// The steps by which job preparation lays a page out on paper formats: fitting one printable
// area into another, scaling, turning and halving a format, and the cell of a pages-per-sheet
// grid. Arithmetic is signed and truncates; results are stored at the format's widths.
#include "inc/capability_records.h"
#include "inc/paper_format_extent.h"
#include "platform/win/types.h"

using qx::ClearMargins;
using qx::IsTurned;
using qx::PrintableHeight;
using qx::PrintableWidth;
using qx::RemoveMinimumMargins;

// Fits b's printable area into a's at resolution r: a takes b's printable size and margins
// scaled to the new resolution, which is returned (r unchanged when either area is empty).
LONG FitFormat(PAPERFORMAT& a, const PAPERFORMAT& b, LONG r);
// Resizes b to p percent at resolution r and returns the new resolution (r for p 0 or 100).
LONG ScaleFormat(PAPERFORMAT& b, LONG percent, LONG r);
// Turns the format by 90 degrees; with `halve`, the new long side is half the old short side.
void TurnFormat(PAPERFORMAT& format, bool turned, bool halve);
// The cell of a pages-per-sheet grid of ga x gb on the sheet `log` for the page `phys` at
// resolution d: log becomes the cell page (multiples of 8 dots, no margins); returns the
// cell resolution.
LONG NupCell(PAPERFORMAT& log, const PAPERFORMAT& phys, LONG ga, LONG gb, LONG d, bool turned);
