#pragma once
// The borders the page machine adds around the printable area of every page or N-up cell.
#include "ddi/ddi_job.h"

namespace ddi::draw {

void DDIDrawPageFeatures(DeviceContext* dc);

} // namespace ddi::draw
