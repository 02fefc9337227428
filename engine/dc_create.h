#pragma once
// The steps of DCCreate that take the job's settings into a device context.
#include "inc/device_context.h"

namespace qx::engine {

// The DEVMODE copy, paper, copies, duplex, booklet paper, job flags and spool mode.
// `capabilities` may be null.
void ApplyJobSettings(DeviceContext& dc, const BYTE* devmodeAt239, const DCJOBFIELDS& job, const BYTE* devmodeAt224,
                      VPCapabilities* capabilities);

// dwOptions and the store-driven flag bits from the per-machine switches and the model's
// user-interface flags; nothing changes when the store cannot be opened.
void ApplyMachineOptions(DeviceContext& dc, VPCapabilities& capabilities);

} // namespace qx::engine
