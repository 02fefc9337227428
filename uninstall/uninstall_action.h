#pragma once
// What Uninstall does with the chosen driver once the user has confirmed it.
#include "platform/win/types.h"
#include "uninstall/driver_tree.h"
#include "uninstall/language_blocks.h"

namespace vaskorin {

// Deletes the driver's printers and the driver, then its files unless another driver has the
// same driver file, telling the user what stays; the driver leaves the tree when it is gone.
void UninstallDriver(HWND dialog, const LanguageBlock& language, DriverTree& tree, const std::string& name);

} // namespace vaskorin
