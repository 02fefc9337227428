#pragma once
// Information device contexts: on a printer the spooler knows, or on the display, which a
// process without a desktop (a service) cannot open.
#include "platform/win/types.h"

namespace qx::window {

// The display is available unless a test takes it away.
void SetDisplayAvailable(bool available);
// "WINSPOOL" with a known printer's name, or "DISPLAY" while the display is available.
bool InformationDeviceExists(LPCWSTR driver, LPCWSTR device);

} // namespace qx::window
