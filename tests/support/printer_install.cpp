/*
 * Registers a driver under the model's name from the build's three modules, then adds a printer
 * that uses it on the given port.
 */
#include "tests/support/printer_install.h"

#include <gtest/gtest.h>

#include "platform/spool/spool_admin.h"
#include "tests/support/machine_root.h"

namespace qx::test {

void InstallModelPrinter(std::u16string_view name, std::u16string_view model, std::u16string_view port)
{
    qx::spool::DriverInstall driver;
    driver.name = model;
    driver.directory = DriverDirectory();
    driver.driverPath = u"libqeltakmd.so";
    driver.dataFile = u"libqeltamon.so";
    driver.configFile = u"libqeltagui.so";
    // A failed ASSERT returns from this function only; a caller that must stop checks
    // HasFatalFailure itself.
    ASSERT_EQ(qx::spool::InstallDriver(driver), ERROR_SUCCESS);
    const LONG status = qx::spool::AddPrinter(name, model, port, PRINTER_ATTRIBUTE_LOCAL);
    ASSERT_TRUE(status == ERROR_SUCCESS || status == ERROR_PRINTER_ALREADY_EXISTS) << status;
}

} // namespace qx::test
