/*
 * Records drivers and printers in the spooler's tables and answers where a job's file or an
 * environment's drivers are. A driver has to be installed before a printer can use it, since
 * AddPrinter looks it up under the local environment. Environment names go through one fixed
 * table, so a driver's record carries that table's spelling whatever the caller wrote.
 */
#include "platform/spool/spool_admin.h"

#include "platform/spool/driver_ui.h"
#include "platform/spool/spool_tables.h"
#include "platform/store/registry_guard.h"
#include "platform/win/machine_root.h"
#include "platform/win/wide_string.h"

namespace qx::spool {
namespace {

using store::db::Mode;
using store::db::Run;
using store::db::Session;

bool ValidPrinterName(std::u16string_view name)
{
    // The view is given its length, 2, so that the NUL is searched for as well; as a plain literal
    // it would end after the comma. "Office,2" is refused for its comma.
    return !name.empty() && name.find_first_of(std::u16string_view(u",\0", 2)) == std::u16string_view::npos;
}

struct Environment {
    const char16_t* name;
    const char* folder;
};

// The order matters: LocalEnvironment takes the first entry as the local one.
constexpr Environment kEnvironments[] = {{u"Windows x64", "x64"}, {u"Windows NT x86", "W32X86"}};

const Environment* FindEnvironment(std::u16string_view name)
{
    for (const Environment& environment : kEnvironments) {
        if (EqualsNoCase(environment.name, name))
            return &environment;
    }
    return nullptr;
}

} // namespace

std::u16string LocalEnvironment() { return kEnvironments[0].name; }

std::optional<std::u16string> CanonicalEnvironment(std::u16string_view environment)
{
    const Environment* found = FindEnvironment(environment);
    // Gives the table's spelling, not the caller's: "windows X64" comes back as "Windows x64".
    return found ? std::optional<std::u16string>(found->name) : std::nullopt;
}

std::optional<std::filesystem::path> DriverDirectory(std::u16string_view environment)
{
    const Environment* found = FindEnvironment(environment);
    if (!found)
        return std::nullopt;
    return MachineDirectory(std::filesystem::path("spool") / "drivers" / found->folder);
}

LONG InstallDriver(const DriverInstall& driver)
{
    return store::Guarded([&]() -> LONG {
        DriverInstall record = driver;
        auto environment = CanonicalEnvironment(record.environment.empty() ? LocalEnvironment() : record.environment);
        if (!environment)
            return ERROR_INVALID_ENVIRONMENT;
        record.environment = *environment;
        // Dereferenced below without a test: the name is canonical by now, so the same table is
        // sure to hold it.
        auto defaultDirectory = DriverDirectory(record.environment);
        if (record.directory.empty())
            record.directory = *defaultDirectory;
        if (record.name.empty() || record.driverPath.empty() || !record.directory.is_absolute())
            return ERROR_INVALID_PARAMETER;
        return Run(Mode::Write, [&](Session& session) -> LONG {
            tables::PutDriver(session, record);
            return ERROR_SUCCESS;
        });
    });
}

LONG AddPrinter(std::u16string_view name, std::u16string_view driver, std::u16string_view port, DWORD attributes)
{
    if (!ValidPrinterName(name))
        return ERROR_INVALID_PRINTER_NAME;
    const LONG status = store::Guarded([&]() -> LONG {
        return Run(Mode::Write, [&](Session& session) -> LONG {
            PrinterRecord printer;
            // Lookups and insert share one write session, and both refusals return before anything
            // is written.
            if (tables::FindPrinter(session, name, printer))
                return ERROR_PRINTER_ALREADY_EXISTS;
            DriverInstall installed;
            if (!tables::FindDriver(session, driver, LocalEnvironment(), installed))
                return ERROR_UNKNOWN_PRINTER_DRIVER;
            printer.name = name;
            // The name as installed is stored, so a printer added with "qx7" for the driver "QX7"
            // records "QX7".
            printer.driver = installed.name;
            printer.port = port;
            printer.attributes = attributes;
            tables::InsertPrinter(session, printer);
            return ERROR_SUCCESS;
        });
    });
    // The driver's user interface initialises the printer once it exists.
    if (status == ERROR_SUCCESS)
        RunPrinterInitializeEvent(name);
    return status;
}

std::optional<std::filesystem::path> JobFilePath(DWORD jobId)
{
    std::optional<std::filesystem::path> path;
    store::Guarded([&]() -> LONG {
        return Run(Mode::Read, [&](Session& session) -> LONG {
            JobRecord job;
            // The status of the read is not passed on: a read that fails leaves the path empty,
            // just as an unknown job does.
            if (tables::FindJob(session, jobId, job))
                path = job.path;
            return ERROR_SUCCESS;
        });
    });
    return path;
}

} // namespace qx::spool
