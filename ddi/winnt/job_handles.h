#pragma once
// The job handles this process has handed out. Every spooler-side entry point checks its
// handle here before it reads through it, so a stale or foreign handle is refused instead of
// followed.
#include "inc/device_context.h"

namespace ddi {

void RegisterJobHandle(DeviceContext* dc);
void ForgetJobHandle(DeviceContext* dc);
bool IsJobHandle(const void* handle);

} // namespace ddi
