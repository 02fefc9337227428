#pragma once
// A dialog's own look at the keys before the dialog manager's: a property sheet turns its
// pages with Ctrl+Tab and Ctrl+PageDown, keys the dialog manager would otherwise take.
#include "platform/window/winuser.h"

#include <functional>

namespace qx::window {

// Called with each message for the dialog or a window in it; true when it took the message.
using DialogKeyFilter = std::function<bool(const MSG& message)>;
// False when `dialog` is no dialog.
bool SetDialogKeyFilter(HWND dialog, DialogKeyFilter filter);

} // namespace qx::window
