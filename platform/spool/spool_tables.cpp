/*
 * Turns the spooler's records into SQLite rows and back. Text is stored as UTF-8, paths as blobs
 * of their native bytes, and lists of file names as one packed blob. Printers and drivers carry a
 * folded copy of their name beside the original: lookups and sorting use the fold, while readers
 * get the original spelling. The Read functions take columns by position, so a SELECT and its
 * reader have to change together. The functions work in the caller's session, so several of them
 * can make up one unit of work.
 */
#include "platform/spool/spool_tables.h"

#include "platform/store/name_fold.h"
#include "platform/store/settings.h"
#include "platform/win/code_page.h"

namespace qx::spool {
namespace {

using store::FoldedUtf8;
using store::db::Statement;

// The span points into the path itself, so the path has to outlive its use. No text conversion
// takes place, which keeps names that are not valid UTF-8 intact.
std::span<const BYTE> PathBytes(const std::filesystem::path& path)
{
    const std::string& native = path.native();
    return {reinterpret_cast<const BYTE*>(native.data()), native.size()};
}

std::filesystem::path PathFrom(const std::vector<BYTE>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Each name is followed by a zero byte: "a.so" and "b.so" become ten bytes, four and a zero twice.
// The zero also follows an empty name, so it survives the round trip, and an empty list gives an
// empty blob.
std::vector<BYTE> PackNames(const std::vector<std::u16string>& names)
{
    std::vector<BYTE> bytes;
    for (const std::u16string& name : names) {
        std::string utf8 = Utf16ToUtf8Lossless(name);
        bytes.insert(bytes.end(), utf8.begin(), utf8.end());
        bytes.push_back(0);
    }
    return bytes;
}

std::vector<std::u16string> UnpackNames(const std::vector<BYTE>& bytes)
{
    std::vector<std::u16string> names;
    auto start = bytes.begin();
    // A name is taken when its closing zero is met, as PackNames writes one after the last name
    // too; bytes with no zero after them yield no name.
    for (auto at = bytes.begin(); at != bytes.end(); ++at) {
        if (*at == 0) {
            names.push_back(Utf8ToUtf16Lossless(std::string(start, at)));
            start = at + 1;
        }
    }
    return names;
}

// Expects the seven columns in the order that FindPrinter, PrinterById and ListPrinters select
// them.
PrinterRecord ReadPrinter(const Statement& row)
{
    PrinterRecord printer;
    printer.id = row.Int(0);
    printer.name = Utf8ToUtf16Lossless(row.Text(1));
    printer.driver = Utf8ToUtf16Lossless(row.Text(2));
    printer.port = Utf8ToUtf16Lossless(row.Text(3));
    printer.attributes = static_cast<DWORD>(row.Int(4));
    printer.status = static_cast<DWORD>(row.Int(5));
    // A NULL column leaves devMode unset, which is distinct from a stored blob of no bytes.
    if (!row.IsNull(6))
        printer.devMode = row.Blob(6);
    return printer;
}

// Expects the eleven columns in the order that FindDriver and ListDrivers select them; the folds
// are not among them.
DriverInstall ReadDriver(const Statement& row)
{
    DriverInstall driver;
    driver.name = Utf8ToUtf16Lossless(row.Text(0));
    driver.environment = Utf8ToUtf16Lossless(row.Text(1));
    driver.version = static_cast<DWORD>(row.Int(2));
    driver.directory = PathFrom(row.Blob(3));
    driver.driverPath = Utf8ToUtf16Lossless(row.Text(4));
    driver.dataFile = Utf8ToUtf16Lossless(row.Text(5));
    driver.configFile = Utf8ToUtf16Lossless(row.Text(6));
    driver.helpFile = Utf8ToUtf16Lossless(row.Text(7));
    driver.dependentFiles = UnpackNames(row.Blob(8));
    driver.monitorName = Utf8ToUtf16Lossless(row.Text(9));
    driver.defaultDataType = Utf8ToUtf16Lossless(row.Text(10));
    return driver;
}

JobRecord ReadJob(const Statement& row)
{
    JobRecord job;
    job.id = static_cast<DWORD>(row.Int(0));
    job.printer = row.Int(1);
    // NULL means the job was given no document name; an empty name is stored as text and comes
    // back as an empty string.
    if (!row.IsNull(2))
        job.document = Utf8ToUtf16Lossless(row.Text(2));
    job.datatype = Utf8ToUtf16Lossless(row.Text(3));
    job.machine = Utf8ToUtf16Lossless(row.Text(4));
    job.user = Utf8ToUtf16Lossless(row.Text(5));
    job.status = static_cast<DWORD>(row.Int(6));
    job.pages = static_cast<DWORD>(row.Int(7));
    job.size = static_cast<uint64_t>(row.Int(8));
    job.submitted = row.Int(9);
    job.path = PathFrom(row.Blob(10));
    return job;
}

// The first row a query gives, read by `read`; false when it gives none.
template <class Record>
bool FirstRow(Statement& query, Record (*read)(const Statement&), Record& out)
{
    // With no row, `out` keeps what the caller had in it, so AddPrinter can go on to fill the
    // record it searched with.
    if (!query.Step())
        return false;
    out = read(query);
    return true;
}

// A parameter that is never bound is NULL in SQLite, so a printer without a devMode gets a NULL
// column.
void BindDevMode(Statement& statement, int index, const PrinterRecord& printer)
{
    if (printer.devMode)
        statement.BindBlob(index, *printer.devMode);
}

} // namespace

namespace tables {

bool FindPrinter(Session& session, std::u16string_view name, PrinterRecord& out)
{
    auto find = session.Prepare("SELECT id, name, driver, port, attributes, status, devmode "
                                "FROM spool_printer WHERE fold = ?1");
    return FirstRow(find.Bind(1, FoldedUtf8(name)), ReadPrinter, out);
}

bool PrinterById(Session& session, int64_t id, PrinterRecord& out)
{
    auto find = session.Prepare("SELECT id, name, driver, port, attributes, status, devmode "
                                "FROM spool_printer WHERE id = ?1");
    return FirstRow(find.Bind(1, id), ReadPrinter, out);
}

std::vector<PrinterRecord> ListPrinters(Session& session)
{
    auto rows = session.Prepare("SELECT id, name, driver, port, attributes, status, devmode "
                                "FROM spool_printer ORDER BY fold");
    std::vector<PrinterRecord> printers;
    while (rows.Step())
        printers.push_back(ReadPrinter(rows));
    return printers;
}

void InsertPrinter(Session& session, const PrinterRecord& printer)
{
    // The id is not among the columns: the database assigns it, and printer.id is neither read nor
    // filled in here.
    auto insert = session.Prepare("INSERT INTO spool_printer (name, fold, driver, port, attributes, status, devmode) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert.Bind(1, Utf16ToUtf8Lossless(printer.name))
        .Bind(2, FoldedUtf8(printer.name))
        .Bind(3, Utf16ToUtf8Lossless(printer.driver))
        .Bind(4, Utf16ToUtf8Lossless(printer.port))
        .Bind(5, printer.attributes)
        .Bind(6, printer.status);
    BindDevMode(insert, 7, printer);
    insert.Run();
}

void UpdatePrinter(Session& session, const PrinterRecord& printer)
{
    // Name and fold are left out, so a changed printer.name is not saved. The other columns are
    // all overwritten, and an unset devMode clears the stored one, so start from a record that was
    // read, not from a blank one.
    auto update = session.Prepare("UPDATE spool_printer SET driver = ?2, port = ?3, attributes = ?4, status = ?5, "
                                  "devmode = ?6 WHERE id = ?1");
    update.Bind(1, printer.id)
        .Bind(2, Utf16ToUtf8Lossless(printer.driver))
        .Bind(3, Utf16ToUtf8Lossless(printer.port))
        .Bind(4, printer.attributes)
        .Bind(5, printer.status);
    BindDevMode(update, 6, printer);
    update.Run();
}

bool FindDriver(Session& session, std::u16string_view name, std::u16string_view environment, DriverInstall& out)
{
    auto find = session.Prepare(
        "SELECT name, environment, version, directory, driver_path, data_file, config_file, help_file, "
        "dependent_files, monitor_name, default_datatype FROM spool_driver WHERE fold = ?1 AND environment_fold = ?2");
    // Both parts of the key are folded, so neither the driver's name nor the environment depends
    // on the caller's case.
    return FirstRow(find.Bind(1, FoldedUtf8(name)).Bind(2, FoldedUtf8(environment)), ReadDriver, out);
}

std::vector<DriverInstall> ListDrivers(Session& session, std::u16string_view environment)
{
    // One parameter serves both tests: bound as empty text it makes the first true for each row,
    // otherwise only rows of that environment pass. The order groups drivers by environment, then
    // by name.
    auto rows = session.Prepare(
        "SELECT name, environment, version, directory, driver_path, data_file, config_file, help_file, "
        "dependent_files, monitor_name, default_datatype FROM spool_driver "
        "WHERE ?1 = '' OR environment_fold = ?1 ORDER BY environment_fold, fold");
    rows.Bind(1, FoldedUtf8(environment));
    std::vector<DriverInstall> drivers;
    while (rows.Step())
        drivers.push_back(ReadDriver(rows));
    return drivers;
}

void PutDriver(Session& session, const DriverInstall& driver)
{
    // Chained in one expression so that the temporary from PackNames lives until Run has finished.
    // REPLACE drops a conflicting row and inserts a new one, so columns not listed here would not
    // carry over.
    session
        .Prepare("INSERT OR REPLACE INTO spool_driver (name, fold, environment, environment_fold, version, directory, "
                 "driver_path, data_file, config_file, help_file, dependent_files, monitor_name, default_datatype) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)")
        .Bind(1, Utf16ToUtf8Lossless(driver.name))
        .Bind(2, FoldedUtf8(driver.name))
        .Bind(3, Utf16ToUtf8Lossless(driver.environment))
        .Bind(4, FoldedUtf8(driver.environment))
        .Bind(5, driver.version)
        .BindBlob(6, PathBytes(driver.directory))
        .Bind(7, Utf16ToUtf8Lossless(driver.driverPath))
        .Bind(8, Utf16ToUtf8Lossless(driver.dataFile))
        .Bind(9, Utf16ToUtf8Lossless(driver.configFile))
        .Bind(10, Utf16ToUtf8Lossless(driver.helpFile))
        .BindBlob(11, PackNames(driver.dependentFiles))
        .Bind(12, Utf16ToUtf8Lossless(driver.monitorName))
        .Bind(13, Utf16ToUtf8Lossless(driver.defaultDataType))
        .Run();
}

DWORD InsertJob(Session& session, const JobRecord& job)
{
    auto insert = session.Prepare("INSERT INTO spool_job (printer, document, datatype, machine, user, status, pages, "
                                  "size, submitted, path) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    insert.Bind(1, job.printer);
    // Left unbound, and so NULL, when there is no document name; ReadJob relies on this to tell it
    // from an empty one.
    if (job.document)
        insert.Bind(2, Utf16ToUtf8Lossless(*job.document));
    insert.Bind(3, Utf16ToUtf8Lossless(job.datatype))
        .Bind(4, Utf16ToUtf8Lossless(job.machine))
        .Bind(5, Utf16ToUtf8Lossless(job.user))
        .Bind(6, job.status)
        .Bind(7, job.pages)
        .Bind(8, static_cast<int64_t>(job.size))
        .Bind(9, job.submitted)
        .BindBlob(10, PathBytes(job.path))
        .Run();
    // The new row's id becomes the job id, so it has to be read after Run and before another
    // insert in this session.
    return static_cast<DWORD>(session.LastInsertId());
}

bool FindJob(Session& session, DWORD id, JobRecord& out)
{
    auto find = session.Prepare("SELECT id, printer, document, datatype, machine, user, status, pages, size, "
                                "submitted, path FROM spool_job WHERE id = ?1");
    return FirstRow(find.Bind(1, id), ReadJob, out);
}

void UpdateJob(Session& session, const JobRecord& job)
{
    // Only what changes as a job proceeds is written; printer, document, datatype, machine, user
    // and submission time stay as inserted. An id with no row changes nothing.
    session.Prepare("UPDATE spool_job SET status = ?2, pages = ?3, size = ?4, path = ?5 WHERE id = ?1")
        .Bind(1, job.id)
        .Bind(2, job.status)
        .Bind(3, job.pages)
        .Bind(4, static_cast<int64_t>(job.size))
        .BindBlob(5, PathBytes(job.path))
        .Run();
}

void DeleteJob(Session& session, DWORD id)
{
    session.Prepare("DELETE FROM spool_job WHERE id = ?1").Bind(1, id).Run();
}

DWORD QueuedJobs(Session& session, int64_t printer)
{
    // In SQLite & binds tighter than =, unlike in C, so this tests (status & ?2) = 0. Printed jobs
    // may still have rows but are not counted, whatever other status bits they carry.
    auto count = session.Prepare("SELECT count(*) FROM spool_job WHERE printer = ?1 AND status & ?2 = 0");
    count.Bind(1, printer).Bind(2, JOB_STATUS_PRINTED);
    return count.Step() ? static_cast<DWORD>(count.Int(0)) : 0;
}

DWORD QueuePosition(Session& session, const JobRecord& job)
{
    // Counts unprinted jobs of the printer up to and including this id. With jobs 3, 5 and 8, of
    // which 5 is printed, job 8 is at place 2. The status tested is the stored one, not
    // job.status, so a job already printed does not count itself.
    auto count = session.Prepare("SELECT count(*) FROM spool_job WHERE printer = ?1 AND status & ?2 = 0 AND id <= ?3");
    count.Bind(1, job.printer).Bind(2, JOB_STATUS_PRINTED).Bind(3, job.id);
    return count.Step() ? static_cast<DWORD>(count.Int(0)) : 0;
}

} // namespace tables

std::u16string PrinterKeyPath(std::u16string_view printerName)
{
    return u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + store::KeyNameOf(printerName);
}

} // namespace qx::spool
