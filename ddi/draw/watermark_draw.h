#pragma once
// The watermark drawn onto the page one character at a time, each rendered by the operating
// system into a cell and laid over the page so that it darkens what lies under it; and the
// printer's device fonts, as the driver entry asks about them.
#include "ddi/watermark.h"
#include "platform/win/types.h"

namespace ddi::draw {

// 1, or 0 when the job has failed or no device context could be made.
BOOL DDIDrawWatermark(DeviceContext* dc, DDIWatermark* watermark);

// 1 when the face name of the pending font query is one of the printer's device fonts.
BOOL DDIQueryDeviceFont(DeviceContext* dc);

} // namespace ddi::draw
