#pragma once
// The unpackers of the drawing groups: each reads its main packet and the sub-packets it
// announces, builds the plain records, calls the mapping of its drawing call and frees what it
// made. 1 for success, 0 for failure.
#include "inc/device_context.h"

namespace ddi::draw {

BOOL KMUnpackBitBlt(DeviceContext* dc);
BOOL KMUnpackStretchBlt(DeviceContext* dc);
BOOL KMUnpackCopyBits(DeviceContext* dc);
BOOL KMUnpackFillPath(DeviceContext* dc);
BOOL KMUnpackStrokePath(DeviceContext* dc);
BOOL KMUnpackStrokeAndFillPath(DeviceContext* dc);
BOOL KMUnpackLineTo(DeviceContext* dc);
BOOL KMUnpackPaint(DeviceContext* dc);
BOOL KMUnpackTextOut(DeviceContext* dc);
BOOL KMUnpackRealizeBrush(DeviceContext* dc);

// The unpacker of a drawing group type; 1 for a type without one.
BOOL KMUnpack(DeviceContext* dc, DWORD type);

} // namespace ddi::draw
