#pragma once
// The printer-services module: its handle, where its resources come from, and the flag that
// lets one service run at a time in the process.
#include "platform/win/types.h"

namespace qx::services {

// The module's own handle, kept at attach.
HMODULE SvbModule();

// The module the services' resources (strings, model records, dialog templates, bitmaps
// and jobs) come from: this module's own, unless a test names a module of test resources.
HMODULE ResourceModule();
void UseResourcesFrom(HMODULE module);

// Holds the busy flag while it lives, when the flag was free; a service that finds it
// taken returns 0 at once. The flag is a plain word: the services run on one thread.
class ServiceTurn {
public:
    ServiceTurn();
    ~ServiceTurn();
    ServiceTurn(const ServiceTurn&) = delete;
    ServiceTurn& operator=(const ServiceTurn&) = delete;
    bool Taken() const { return taken_; }

private:
    bool taken_ = false;
};

} // namespace qx::services
