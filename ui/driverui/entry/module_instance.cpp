/*
 * Holds the library's module handle, which stays null until SetDriverUiInstance is called.
 */
#include "ui/driverui/entry/driverui_exports.h"

namespace {

HINSTANCE moduleInstance = nullptr;

} // namespace

void SetDriverUiInstance(HINSTANCE instance)
{
    moduleInstance = instance;
}

HINSTANCE DriverUiInstance()
{
    return moduleInstance;
}
