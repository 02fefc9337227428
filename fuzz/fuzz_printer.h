#pragma once
// The QX7 printer a fuzz target drives, installed from the built driver directory
// (QX_DRIVER_DIR) into the target's own machine root; a target that cannot set it up stops.
#include <cstdlib>

#include "platform/spool/spool_admin.h"

namespace qx::fuzz {

inline void InstallQx7Printer(const char16_t* printer)
{
    qx::spool::DriverInstall driver;
    driver.name = u"KV QX7 Series Printer";
    driver.directory = QX_DRIVER_DIR;
    driver.driverPath = u"libqeltakmd.so";
    if (qx::spool::InstallDriver(driver) != ERROR_SUCCESS ||
        qx::spool::AddPrinter(printer, driver.name, u"LPT1:", PRINTER_ATTRIBUTE_LOCAL) != ERROR_SUCCESS)
        std::abort();
}

} // namespace qx::fuzz
