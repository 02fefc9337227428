#pragma once
// The spooler's rows in the machine database, read and written inside one transaction.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/spool/spool_admin.h"
#include "platform/store/database.h"

namespace qx::spool {

struct PrinterRecord {
    int64_t id = 0;
    std::u16string name;
    std::u16string driver;
    std::u16string port;
    DWORD attributes = 0;
    DWORD status = 0;
    std::optional<std::vector<BYTE>> devMode;
};

struct JobRecord {
    DWORD id = 0;
    int64_t printer = 0;
    std::optional<std::u16string> document;
    std::u16string datatype;
    std::u16string machine;
    std::u16string user;
    DWORD status = 0;
    DWORD pages = 0;
    uint64_t size = 0;
    int64_t submitted = 0; // seconds since 1970
    std::filesystem::path path;
};

namespace tables {

using store::db::Session;

bool FindPrinter(Session& session, std::u16string_view name, PrinterRecord& out);
bool PrinterById(Session& session, int64_t id, PrinterRecord& out);
std::vector<PrinterRecord> ListPrinters(Session& session); // by name, ignoring case
void InsertPrinter(Session& session, const PrinterRecord& printer);
void UpdatePrinter(Session& session, const PrinterRecord& printer);

bool FindDriver(Session& session, std::u16string_view name, std::u16string_view environment, DriverInstall& out);
// All environments when `environment` is empty.
std::vector<DriverInstall> ListDrivers(Session& session, std::u16string_view environment);
void PutDriver(Session& session, const DriverInstall& driver);

DWORD InsertJob(Session& session, const JobRecord& job);
bool FindJob(Session& session, DWORD id, JobRecord& out);
void UpdateJob(Session& session, const JobRecord& job);
void DeleteJob(Session& session, DWORD id);
// Jobs of the printer still in its queue, and the job's place among them (1 first).
DWORD QueuedJobs(Session& session, int64_t printer);
DWORD QueuePosition(Session& session, const JobRecord& job);

} // namespace tables

// The registry key that holds a printer's data.
std::u16string PrinterKeyPath(std::u16string_view printerName);

} // namespace qx::spool
