#pragma once
// The folder a relative name on the command line is taken from: the one qxprint was started
// in, which may have been removed since (by another shell, a cleaning script) while the shell
// still stands in it.
#include <optional>
#include <string>

#include "tools/qxprint/print_options.h"

namespace qx::print {

// When the options name a file, the port or the pictures' folder by a relative name and the
// working folder is gone: which name leads nowhere, and what to do, as one line.
std::optional<std::string> RelativeNameLost(const HostOptions& options);

} // namespace qx::print
