#pragma once
// A dialog's own look at the keys before the dialog manager's: a property sheet turns its
// pages with Ctrl+Tab and Ctrl+PageDown, keys the dialog manager would otherwise take. And
// the letter with which Alt reaches a control.
#include "platform/window/winuser.h"

#include <functional>

namespace qx::window {

// Called with each message for the dialog or a window in it; true when it took the message.
using DialogKeyFilter = std::function<bool(const MSG& message)>;
// False when `dialog` is no dialog.
bool SetDialogKeyFilter(HWND dialog, DialogKeyFilter filter);

// The mnemonic of a label or button: the character after a single '&' in its text,
// lower-cased; 0 for a control that has none or takes no mnemonic.
char16_t MnemonicOf(HWND control);

} // namespace qx::window
