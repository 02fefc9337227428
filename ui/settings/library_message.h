#pragma once
// The named-settings editors' message boxes whose text and caption come from the resource
// library through the monitor client.
#include "platform/win/types.h"

class CMonitorClient;

namespace qx::settings {

// A task-modal box over `owner` with text `textId` under caption `captionId`, both empty
// without a monitor client; the box's answer.
int ShowLibraryMessage(CMonitorClient* monitor, HWND owner, WORD textId, WORD captionId, UINT type);

} // namespace qx::settings
