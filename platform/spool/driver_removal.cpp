// Removing drivers, and the files of a removed driver that no other driver lists.
#include "platform/spool/spool_call.h"
#include "platform/spool/spool_refusal.h"
#include "platform/spool/spool_tables.h"
#include "platform/spool/winspool_ansi.h"
#include "platform/store/name_fold.h"
#include "platform/win/code_page.h"
#include "platform/win/directory_files.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

using namespace qx::spool;
using qx::store::db::Mode;
using qx::store::db::Run;
using qx::store::db::Session;

namespace {

// One removal as the caller asked for it. The version counts only when the flags hold
// DPD_DELETE_SPECIFIC_VERSION; otherwise the installed version does not matter.
struct Request {
    std::u16string driver;
    std::u16string environment;
    DWORD flags = 0;
    DWORD version = 0;
};

// Gathers the full paths a driver lists. The result may name a file twice, for example when a
// dependent file is also the data file; RemoveDriver filters that out.
std::vector<std::filesystem::path> FilesOf(const DriverInstall& driver)
{
    std::vector<std::filesystem::path> files;
    auto add = [&](const std::u16string& file) {
        // An empty member means no such file. Joined to the directory it would yield the
        // directory's own path, which must not end up in a list of files to delete.
        if (!file.empty())
            files.push_back(driver.directory / qx::Utf16ToUtf8(file));
    };
    for (const std::u16string* file : {&driver.driverPath, &driver.dataFile, &driver.configFile, &driver.helpFile})
        add(*file);
    for (const std::u16string& file : driver.dependentFiles)
        add(file);
    return files;
}

// Printers use drivers of the local environment, named as installed.
bool InUse(Session& session, const DriverInstall& driver)
{
    // A driver for another environment can therefore be removed even while printers use the local
    // driver of the same name.
    if (driver.environment != LocalEnvironment())
        return false;
    auto users = session.Prepare("SELECT count(*) FROM spool_printer WHERE driver = ?1");
    // The name bound here is the one FindDriver read from the store, not the caller's spelling,
    // because this query compares text exactly.
    users.Bind(1, qx::Utf16ToUtf8Lossless(driver.name));
    return users.Step() && users.Int(0) > 0;
}

// Takes the driver out of the spooler; `unused` receives its files that no remaining driver lists.
LONG RemoveDriver(Session& session, const Request& request, std::vector<std::filesystem::path>& unused)
{
    DriverInstall driver;
    if (!tables::FindDriver(session, request.driver, request.environment, driver))
        return ERROR_UNKNOWN_PRINTER_DRIVER;
    // A version that does not match counts as a driver that is not there: with version 3
    // installed, a request for version 2 gives ERROR_UNKNOWN_PRINTER_DRIVER. This and the check
    // for use come before the delete, so a refusal changes nothing.
    if ((request.flags & DPD_DELETE_SPECIFIC_VERSION) && driver.version != request.version)
        return ERROR_UNKNOWN_PRINTER_DRIVER;
    if (InUse(session, driver))
        return ERROR_PRINTER_DRIVER_IN_USE;
    // The row is matched on the folded name and environment, the same pair that tells one
    // installed driver from another here.
    session.Prepare("DELETE FROM spool_driver WHERE fold = ?1 AND environment_fold = ?2")
        .Bind(1, qx::store::FoldedUtf8(driver.name))
        .Bind(2, qx::store::FoldedUtf8(driver.environment))
        .Run();
    // This list must be read after the delete, or the removed driver would still claim its own
    // files. The empty environment asks for drivers of every environment, as they may share files.
    std::set<std::filesystem::path> listed;
    for (const DriverInstall& remaining : tables::ListDrivers(session, u""))
        for (std::filesystem::path& file : FilesOf(remaining))
            listed.insert(std::move(file));
    // If the removed driver lists a.so and c.so, and a remaining one lists c.so, only a.so is
    // added. The search in the result keeps a file the driver names twice from being added twice.
    for (const std::filesystem::path& file : FilesOf(driver))
        if (!listed.contains(file) && std::find(unused.begin(), unused.end(), file) == unused.end())
            unused.push_back(file);
    return ERROR_SUCCESS;
}

// Only regular, writable files directly inside the environment's driver directory go.
void DeleteUnusedFiles(const std::u16string& environment, const std::vector<std::filesystem::path>& files)
{
    std::error_code error;
    // The error_code form reports a missing directory without throwing.
    const std::filesystem::path directory = std::filesystem::canonical(*DriverDirectory(environment), error);
    qx::Directory opened;
    // Giving up here leaves the files on disk but does not fail the call, because the driver has
    // already been removed from the store.
    if (error || qx::Directory::OpenWithoutLinks(directory, opened) != ERROR_SUCCESS)
        return;
    for (const std::filesystem::path& file : files) {
        // An empty name marks a file that is not directly in this directory, such as one of a
        // driver installed from elsewhere; it is left alone.
        const std::string name = qx::NameInside(directory, file);
        // FILE_ATTRIBUTE_NORMAL stands alone when no other attribute is set, so the equality test
        // rules out directories and read-only files. Deletion goes through the opened directory by
        // bare name, not by full path.
        if (!name.empty() && opened.Attributes(name, nullptr) == FILE_ATTRIBUTE_NORMAL)
            opened.DeleteFile(name);
    }
}

BOOL DeleteDriver(LPCSTR pName, LPCSTR pEnvironment, LPCSTR pDriverName, DWORD flags, DWORD version)
{
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);
    // Flags outside the two supported ones are refused, not ignored, so a caller asking for
    // DPD_DELETE_ALL_FILES gets an error and no partial removal.
    if (!pDriverName || !*pDriverName || (flags & ~(DPD_DELETE_UNUSED_FILES | DPD_DELETE_SPECIFIC_VERSION)))
        return Fail(ERROR_INVALID_PARAMETER);
    return qx::CatchToLastError<BOOL>(FALSE, [&]() -> BOOL {
        Request request {qx::Utf8ToUtf16(pDriverName), LocalEnvironment(), flags, version};
        if (pEnvironment && *pEnvironment) {
            auto environment = CanonicalEnvironment(qx::Utf8ToUtf16(pEnvironment));
            if (!environment)
                return Fail(ERROR_INVALID_ENVIRONMENT);
            request.environment = *environment;
        }
        // The refusal is asked for before the store is opened for writing, so a refused call
        // leaves the driver in place.
        if (DWORD refused = RefusalOf(RefusedCall::DeletePrinterDriver, request.driver); refused != ERROR_SUCCESS)
            return Fail(refused);
        std::vector<std::filesystem::path> unused;
        LONG status = Run(Mode::Write, [&](Session& session) { return RemoveDriver(session, request, unused); });
        if (status != ERROR_SUCCESS)
            return Fail(status);
        // Files go only after the write has succeeded. In the other order, a failed write would
        // leave a driver listed with its files gone.
        if (flags & DPD_DELETE_UNUSED_FILES)
            DeleteUnusedFiles(request.environment, unused);
        return TRUE;
    });
}

} // namespace

extern "C" BOOL DeletePrinterDriverA(LPCSTR pName, LPCSTR pEnvironment, LPCSTR pDriverName)
{
    // With no flags the installed version is not compared and the driver's files stay on disk.
    return DeleteDriver(pName, pEnvironment, pDriverName, 0, 0);
}

extern "C" BOOL DeletePrinterDriverExA(LPCSTR pName, LPCSTR pEnvironment, LPCSTR pDriverName, DWORD dwDeleteFlag,
                                       DWORD dwVersionFlag)
{
    return DeleteDriver(pName, pEnvironment, pDriverName, dwDeleteFlag, dwVersionFlag);
}
