/*
 * Sets up the drivers and printers for the library tests, starts the child program and builds
 * scratch paths. Installation problems show up as test failures, while RunChild reports through
 * its return value.
 */
#include "common/c32/c32_test_support.h"

#include "common/c32/csprocess.h"
#include "platform/spool/spool_admin.h"
#include "platform/win/machine_root.h"
#include "tests/support/machine_root.h"

#include <gtest/gtest.h>

namespace c32test {
namespace {

void InstallDriver(const char16_t* name)
{
    qx::spool::DriverInstall driver;
    driver.name = name;
    driver.directory = qx::test::DriverDirectory();
    driver.driverPath = u"libqeltakmd.so";
    driver.dataFile = u"libqeltamon.so";
    driver.configFile = u"libqeltagui.so";
    // A failed ASSERT_EQ leaves only this helper, so InstallTestPrinters goes on to its next call.
    ASSERT_EQ(qx::spool::InstallDriver(driver), ERROR_SUCCESS);
}

void AddPrinter(const char16_t* name, const char16_t* driver, const char16_t* port)
{
    const LONG status = qx::spool::AddPrinter(name, driver, port, PRINTER_ATTRIBUTE_LOCAL);
    ASSERT_TRUE(status == ERROR_SUCCESS || status == ERROR_PRINTER_ALREADY_EXISTS) << status;
}

} // namespace

void InstallTestPrinters()
{
    // Drivers come first because the printers name them.
    InstallDriver(u"QX7");
    InstallDriver(u"QX5");
    AddPrinter(kPrinter, u"QX7", u"LPT1:");
    AddPrinter(kPooledPrinter, u"QX5", u"USB001, LPT2:,FILE:");
}

int RunChild(const std::u16string& arguments)
{
    const std::filesystem::path child = C32_CHILD;
    // The program path is quoted in case it holds spaces; arguments are appended unchanged, so
    // callers quote their own.
    const std::u16string line = u"\"" + child.u16string() + u"\" " + arguments;
    DWORD code = 0;
    return CSCreateProcess(line.c_str(), TRUE, &code) ? static_cast<int>(code) : -1;
}

std::filesystem::path ScratchPath(const char* name)
{
    return qx::MachineDirectory("temp") / name;
}

} // namespace c32test
