#pragma once
// The installed printer drivers with the printers that use each, as the uninstaller lists them.
#include <string>
#include <vector>

namespace vaskorin {

// A driver or a printer of the tree.
struct DriverNode {
    std::string name;
    bool connection = false;         // printers: a connection, not a local printer
    std::string driverPath;          // drivers: the driver's main file
    std::vector<std::string> files;  // drivers: every file the driver lists, as full paths
    std::vector<std::string> undeletable;
    std::vector<DriverNode> children; // drivers: the printers using it
};

struct DriverTree {
    std::vector<DriverNode> drivers;
    std::string driverDirectory;
};

// The drivers of the local machine and the local printers and connections; what cannot be
// enumerated is left out.
DriverTree BuildDriverTree();

// The first driver of that name, ignoring case; null when there is none.
DriverNode* FindDriver(DriverTree& tree, const std::string& name);

bool SameNameIgnoringCase(const std::string& a, const std::string& b);

} // namespace vaskorin
