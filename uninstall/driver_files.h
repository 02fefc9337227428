#pragma once
// Deleting a removed driver's files. Only regular files directly inside the canonical
// printer-driver directory are deleted, each by name through the directory opened without
// following links; a link, a directory, a path with "..", a path elsewhere and every file
// of a driver installed in another directory stay and are reported.
#include <string>
#include <vector>

#include "uninstall/driver_tree.h"

namespace vaskorin {

// The driver's files that could not be deleted. Files in `kept` (those other drivers list)
// are left alone and not reported; a missing file is no error. A read-only file is made
// writable and deleted, unless it has another name (a hard link): that one stays and is reported.
std::vector<std::string> DeleteDriverFiles(const DriverNode& driver, const std::string& driverDirectory,
                                           const std::vector<std::string>& kept);

// The files the other drivers of the tree list.
std::vector<std::string> FilesOfOtherDrivers(const DriverTree& tree, const DriverNode& driver);

} // namespace vaskorin
