#pragma once
// A port among the system's devices: there a printer is a device the system made, and the job
// makes no file of its own, where the name of a printer not attached would otherwise become a
// file that takes the job and is never printed.
#include <filesystem>
#include <string>

#include "platform/spool/port_target.h"

namespace qx::print {

// Refuses, in words (OutputError), a port whose name the walk ended at on the system's device
// file system and that is no device there: a name missing (or a folder on its way), a file, a
// folder. Returns for anything else.
void RefuseFileAmongDevices(const qx::spool::PortTarget& followed);

// A device that answered its opening with no device behind it (ENXIO, ENODEV), in words.
std::string NoPrinterAnswers(const std::filesystem::path& port);

} // namespace qx::print
