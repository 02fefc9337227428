#pragma once
// The machine root: one directory holding the store, spool, temporary and lock
// directories and the logs of this "machine". $QX_ROOT, by default
// ${XDG_STATE_HOME:-$HOME/.local/state}/qx. Read on every call so tests can switch roots.
#include <filesystem>

namespace qx {

std::filesystem::path MachineRoot();

// A private subdirectory of the root (created 0700 when missing): "store", "spool", "temp", "locks", "logs".
std::filesystem::path MachineDirectory(const char* name);

} // namespace qx
