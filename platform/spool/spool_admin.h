#pragma once
// Setting up the spooler, for tests and tools: the system itself never installs a
// driver or adds a printer. Results are Windows error codes.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/spool/winspool.h"

namespace qx::spool {

// A driver's files live in one absolute directory: by default the driver directory of
// its environment, or for a driver built elsewhere (the build's driver directory) that one.
struct DriverInstall {
    std::u16string name;
    std::u16string environment; // empty: the local environment
    DWORD version = 3;
    std::filesystem::path directory; // empty: GetPrinterDriverDirectoryW of the environment
    std::u16string driverPath;       // file names inside `directory`
    std::u16string dataFile;
    std::u16string configFile;
    std::u16string helpFile;
    std::vector<std::u16string> dependentFiles;
    std::u16string monitorName;
    std::u16string defaultDataType = u"RAW";
};

// Installs the driver, replacing one of the same name and environment.
LONG InstallDriver(const DriverInstall& driver);

// A printer using an installed driver of the local environment. The port names where
// jobs go: an absolute path to a directory (one file per job there), to a character
// device (written directly) or to a file (each job replaces it); any other port name
// sends jobs to the spool directory of the machine root.
// Printer names are unique ignoring case and hold no comma.
// Once added, the printer's driver user-interface module (when it loads) gets
// DrvPrinterEvent PRINTER_EVENT_INITIALIZE, as on Windows.
LONG AddPrinter(std::u16string_view name, std::u16string_view driver, std::u16string_view port, DWORD attributes);

// Runs DrvPrinterEvent PRINTER_EVENT_INITIALIZE of the printer's driver user-interface
// module; nothing when the module cannot be loaded.
void RunPrinterInitializeEvent(std::u16string_view printerName);

// Where the job's bytes are, or go when it ends; nothing for an unknown or dropped job.
std::optional<std::filesystem::path> JobFilePath(DWORD jobId);

// The environments this spooler knows ("Windows x64", the local one, and "Windows NT x86"),
// named in any case; and the directory of an environment's drivers.
std::u16string LocalEnvironment();
std::optional<std::u16string> CanonicalEnvironment(std::u16string_view environment);
std::optional<std::filesystem::path> DriverDirectory(std::u16string_view environment);

// How WritePrinter behaves in this process from now on, to reach the failure paths.
struct WriteBehaviour {
    DWORD maxBytesPerCall = 0; // 0: no limit; else each call takes at most this many bytes
    DWORD failCall = 0;        // the n-th call from now (1-based) fails with failError; 0: none
    DWORD failError = ERROR_WRITE_FAULT;
    DWORD markCall = 0;   // before the n-th call the job gets markStatus (e.g. JOB_STATUS_DELETING)
    DWORD markStatus = 0; // a job marked deleting or deleted takes no more bytes
};
void SetWriteBehaviourForTests(const WriteBehaviour& behaviour);
// The WritePrinter calls made in this process since the behaviour was last set.
DWORD WriteCallsForTests();

// Runs `committed` in this process with the path of each job's file as soon as it is whole
// under that name, until set again (empty: nothing): for what another program may do to the
// job's folders before its printer looks at the job again.
void SetCommittedHookForTests(std::function<void(const std::filesystem::path& jobFile)> committed);

// How often SetPrinterW level 7 updated a published printer's directory entry in this process.
DWORD DirectoryUpdateCount();

} // namespace qx::spool
