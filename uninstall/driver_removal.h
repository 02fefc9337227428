#pragma once
// Taking a driver out of the spooler with the printers and connections that use it.
#include "platform/win/types.h"
#include "uninstall/driver_tree.h"

namespace vaskorin {

// Deletes the driver's local printers (one that cannot be opened is passed over) and
// connections, each leaving the tree once deleted, then the driver itself. A local printer
// that cannot be deleted ends the walk; a connection's error is remembered and the walk
// goes on; the driver is deleted only without an error. ERROR_SUCCESS or the first error.
DWORD DeletePrintersAndDriver(DriverNode& driver);

} // namespace vaskorin
