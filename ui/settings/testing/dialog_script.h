#pragma once
// What the tests that drive a settings dialog by script share: where the pictures of its
// windows are kept, and a click on one of its items.
#include <filesystem>

#include "platform/window/headless.h"
#include "platform/window/winuser.h"

namespace qx::settings::test {

inline const std::filesystem::path kSnapshots = QX_SNAPSHOT_DIR;

inline void Click(HWND dialog, int item) { qx::window::Click(GetDlgItem(dialog, item)); }

} // namespace qx::settings::test
