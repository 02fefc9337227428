// Installed drivers: enumeration, a printer's driver, and the driver directory.
#include <cstring>

#include "platform/spool/info_packer.h"
#include "platform/spool/spool_call.h"
#include "platform/spool/spool_tables.h"
#include "platform/win/code_page.h"
#include "platform/win/wide_string.h"

using namespace qx::spool;
using qx::store::db::Mode;
using qx::store::db::Run;
using qx::store::db::Session;

namespace {

bool IsDriverLevel(DWORD level) { return level >= 1 && level <= 3; }

// A null environment is the local one; "all" (when allowed) stands for every one, as "".
LONG ResolveEnvironment(LPCWSTR requested, bool allowAll, std::u16string& environment)
{
    std::u16string_view name = qx::View(requested);
    // An empty string is treated like a missing one, so both choose the local environment.
    if (name.empty()) {
        environment = LocalEnvironment();
        return ERROR_SUCCESS;
    }
    // Enumeration allows "all", in any case. The calls that answer for a single environment do
    // not, and there the word is looked up like another name.
    if (allowAll && qx::EqualsNoCase(name, u"all")) {
        environment.clear();
        return ERROR_SUCCESS;
    }
    // The name returned here replaces the caller's spelling. An unknown name such as "Windows 4.0"
    // is refused with ERROR_INVALID_ENVIRONMENT.
    auto canonical = CanonicalEnvironment(name);
    if (!canonical)
        return ERROR_INVALID_ENVIRONMENT;
    environment = *canonical;
    return ERROR_SUCCESS;
}

std::u16string FilePath(const DriverInstall& driver, const std::u16string& file)
{
    // An empty name must stay empty: joined to the directory it would report the directory itself
    // as a file. A name that is already an absolute path replaces the directory in the join.
    return file.empty() ? std::u16string() : qx::Utf8ToUtf16((driver.directory / qx::Utf16ToUtf8(file)).string());
}

// The fields levels 2 and 3 share.
template <class Info>
Info DriverInfo(InfoPacker& packer, const DriverInstall& driver)
{
    // The empty braces clear the members that are not set here, including those of level 3 that
    // Info3 fills in afterwards.
    Info info {};
    info.cVersion = driver.version;
    info.pName = packer.String(driver.name);
    info.pEnvironment = packer.String(driver.environment);
    info.pDriverPath = packer.String(FilePath(driver, driver.driverPath));
    info.pDataFile = packer.String(FilePath(driver, driver.dataFile));
    info.pConfigFile = packer.String(FilePath(driver, driver.configFile));
    return info;
}

DRIVER_INFO_3W Info3(InfoPacker& packer, const DriverInstall& driver)
{
    DRIVER_INFO_3W info = DriverInfo<DRIVER_INFO_3W>(packer, driver);
    info.pHelpFile = packer.String(FilePath(driver, driver.helpFile));
    // The names are resolved to full paths first, then packed together as one multi-string, unlike
    // the single names above.
    std::vector<std::u16string> dependents;
    for (const std::u16string& file : driver.dependentFiles)
        dependents.push_back(FilePath(driver, file));
    info.pDependentFiles = packer.MultiString(dependents);
    // A driver without a monitor reports a null pointer here, whereas the other names go through
    // the packer even when they are empty.
    info.pMonitorName = driver.monitorName.empty() ? nullptr : packer.String(driver.monitorName);
    info.pDefaultDataType = packer.String(driver.defaultDataType);
    return info;
}

// Packs drivers at a level the caller has already checked with IsDriverLevel. The pointer for the
// count may be null, as when GetPrinterDriverW asks for one driver.
BOOL PackDrivers(const std::vector<DriverInstall>& drivers, DWORD level, LPBYTE buffer, DWORD capacity,
                 LPDWORD needed, LPDWORD returned)
{
    auto at = [&](size_t i) -> const DriverInstall& { return drivers[i]; };
    if (level == 1) {
        return PackRecords<DRIVER_INFO_1W>(
            drivers.size(), [&](InfoPacker& packer, size_t i) { return DRIVER_INFO_1W {packer.String(at(i).name)}; },
            buffer, capacity, needed, returned);
    }
    if (level == 2) {
        return PackRecords<DRIVER_INFO_2W>(
            drivers.size(), [&](InfoPacker& packer, size_t i) { return DriverInfo<DRIVER_INFO_2W>(packer, at(i)); },
            buffer, capacity, needed, returned);
    }
    // Only level 3 can reach this point, since levels 1 and 2 have returned and both callers
    // refuse others beforehand.
    return PackRecords<DRIVER_INFO_3W>(
        drivers.size(), [&](InfoPacker& packer, size_t i) { return Info3(packer, at(i)); }, buffer, capacity, needed,
        returned);
}

} // namespace

extern "C" BOOL EnumPrinterDriversW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                    DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    if (!pcReturned)
        return Fail(ERROR_INVALID_PARAMETER);
    // The level and buffer are checked before the store is read, so a malformed request costs no
    // database work.
    if (!CheckInfoRequest(IsDriverLevel(Level), pDriverInfo, cbBuf, pcbNeeded))
        return FALSE;
    // Only the local spooler is served: a null or empty server name passes, another name is
    // refused.
    if (!qx::View(pName).empty())
        return Fail(ERROR_INVALID_NAME);
    return qx::CatchToLastError<BOOL>(FALSE, [&]() -> BOOL {
        std::u16string environment;
        if (LONG status = ResolveEnvironment(pEnvironment, true, environment); status != ERROR_SUCCESS)
            return Fail(status);
        std::vector<DriverInstall> drivers;
        // The drivers are copied out of the session, and packing starts after the run has ended. A
        // status other than success, from the run or the callback, is passed on as the last error.
        LONG status = Run(Mode::Read, [&](Session& session) -> LONG {
            drivers = tables::ListDrivers(session, environment);
            return ERROR_SUCCESS;
        });
        if (status != ERROR_SUCCESS)
            return Fail(status);
        return PackDrivers(drivers, Level, pDriverInfo, cbBuf, pcbNeeded, pcReturned);
    });
}

extern "C" BOOL GetPrinterDriverW(HANDLE hPrinter, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                  DWORD cbBuf, LPDWORD pcbNeeded)
{
    if (!CheckInfoRequest(IsDriverLevel(Level), pDriverInfo, cbBuf, pcbNeeded))
        return FALSE;
    return WithPrinter(hPrinter, [&](PrinterHandle& handle) -> BOOL {
        std::u16string environment;
        if (LONG status = ResolveEnvironment(pEnvironment, false, environment); status != ERROR_SUCCESS)
            return Fail(status);
        // A vector with one element lets this call share PackDrivers with the enumeration.
        std::vector<DriverInstall> driver(1);
        LONG status = Run(Mode::Read, [&](Session& session) -> LONG {
            PrinterRecord printer;
            // The handle holds the printer's id, not its record, so the printer may be gone from
            // the store by now. The handle is then reported as invalid.
            if (!tables::PrinterById(session, handle.printerId, printer))
                return ERROR_INVALID_HANDLE;
            // A driver is found by name and environment together. A printer whose driver is
            // installed for x64 alone gives ERROR_UNKNOWN_PRINTER_DRIVER when asked about "Windows
            // NT x86".
            return tables::FindDriver(session, printer.driver, environment, driver[0]) ? ERROR_SUCCESS
                                                                                       : ERROR_UNKNOWN_PRINTER_DRIVER;
        });
        if (status != ERROR_SUCCESS)
            return Fail(status);
        return PackDrivers(driver, Level, pDriverInfo, cbBuf, pcbNeeded, nullptr);
    });
}

extern "C" BOOL GetPrinterDriverDirectoryW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                           DWORD cbBuf, LPDWORD pcbNeeded)
{
    // This pointer is written before the buffer is judged, so it is required even from a caller
    // that only wants the size.
    if (!pcbNeeded)
        return Fail(ERROR_INVALID_PARAMETER);
    if (Level != 1)
        return Fail(ERROR_INVALID_LEVEL);
    if (!qx::View(pName).empty())
        return Fail(ERROR_INVALID_NAME);
    return qx::CatchToLastError<BOOL>(FALSE, [&]() -> BOOL {
        std::u16string environment;
        if (LONG status = ResolveEnvironment(pEnvironment, false, environment); status != ERROR_SUCCESS)
            return Fail(status);
        // The result is dereferenced without a test, which relies on ResolveEnvironment having
        // accepted the environment just before.
        std::u16string directory = qx::Utf8ToUtf16(DriverDirectory(environment)->string());
        // The size is in bytes and includes the terminator: "/a/x64" has 6 characters and needs (6
        // + 1) * 2 = 14 bytes.
        DWORD bytes = static_cast<DWORD>((directory.size() + 1) * sizeof(char16_t));
        *pcbNeeded = bytes;
        // The size is already stored, so a call with no buffer fails with the number of bytes to
        // allocate. Nothing is copied unless the whole path fits.
        if (!pDriverDirectory || cbBuf < bytes)
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        std::memcpy(pDriverDirectory, directory.c_str(), bytes);
        return TRUE;
    });
}
