/*
 * Empties a driver of its printers through the spooler and then removes the driver itself. Each
 * printer goes to the call for a connection or to DeleteLocalPrinter, and the resulting Outcome
 * decides whether its node is erased. The driver comes last because the spooler refuses to delete
 * one that a printer still uses.
 */
#include "uninstall/driver_removal.h"

#include "platform/module/module.h"
#include "platform/spool/winspool_ansi.h"
#include "uninstall/system_version.h"

namespace vaskorin {
namespace {

using DeleteDriverEx = BOOL (*)(LPCSTR, LPCSTR, LPCSTR, DWORD, DWORD);

enum class Outcome { Deleted, PassedOver, Failed };

Outcome DeleteLocalPrinter(const std::string& name, DWORD& error)
{
    PRINTER_DEFAULTSA defaults {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    // Passing over leaves `error` untouched, so such a printer does not by itself keep the driver
    // from being tried.
    if (!OpenPrinterA(name.c_str(), &printer, &defaults))
        return Outcome::PassedOver;
    const bool deleted = DeletePrinter(printer);
    // The error is read before ClosePrinter, which could overwrite it.
    if (!deleted)
        error = GetLastError();
    ClosePrinter(printer);
    return deleted ? Outcome::Deleted : Outcome::Failed;
}

// Through the spooler's library loaded by name, as the call is missing from older systems.
DWORD DeleteDriverWithUnusedFiles(const std::string& name)
{
    const HMODULE spooler = LoadLibraryA("winspool.drv");
    if (!spooler)
        return GetLastError();
    DWORD error = ERROR_SUCCESS;
    const auto deleteDriver = reinterpret_cast<DeleteDriverEx>(GetProcAddress(spooler, "DeletePrinterDriverExA"));
    // A missing entry point is reported as an error; there is no second try with
    // DeletePrinterDriverA.
    if (!deleteDriver)
        error = GetLastError();
    else if (!deleteDriver(nullptr, nullptr, name.c_str(), DPD_DELETE_UNUSED_FILES, 0))
        error = GetLastError();
    FreeLibrary(spooler);
    return error;
}

DWORD DeleteDriver(const std::string& name)
{
    if (IsNtFiveOrLater())
        return DeleteDriverWithUnusedFiles(name);
    // This older call takes the driver out of the spooler but leaves its files on the disk.
    return DeletePrinterDriverA(nullptr, nullptr, name.c_str()) ? ERROR_SUCCESS : GetLastError();
}

} // namespace

DWORD DeletePrintersAndDriver(DriverNode& driver)
{
    DWORD error = ERROR_SUCCESS;
    for (auto printer = driver.children.begin(); printer != driver.children.end();) {
        Outcome outcome = Outcome::Deleted;
        if (printer->connection) {
            if (!DeletePrinterConnectionA(printer->name.c_str())) {
                outcome = Outcome::Failed;
                if (error == ERROR_SUCCESS)
                    error = GetLastError();
            }
        } else {
            DWORD printerError = ERROR_SUCCESS;
            outcome = DeleteLocalPrinter(printer->name, printerError);
            if (outcome == Outcome::Failed) {
                if (error == ERROR_SUCCESS)
                    error = printerError;
                break;
            }
        }
        // Erasing yields the next node, so nothing is skipped: of connections A, B and C with only
        // B failing, B alone remains.
        printer = outcome == Outcome::Deleted ? driver.children.erase(printer) : printer + 1;
    }
    return error == ERROR_SUCCESS ? DeleteDriver(driver.name) : error;
}

} // namespace vaskorin
