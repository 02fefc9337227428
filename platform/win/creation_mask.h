#pragma once
// The process's file creation mask, read without setting it: umask() reads it only by setting
// it, for a moment, for every thread.
#include <sys/types.h>

#include <optional>

namespace qx {

// The mask as the system tells it (/proc/self/status); nothing where it does not.
std::optional<mode_t> CreationMask();

} // namespace qx
