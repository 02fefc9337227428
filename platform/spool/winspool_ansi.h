#pragma once
// The spooler's 8-bit (ANSI) calls and the removal of printers, connections and drivers.
// ANSI text is UTF-8 here. Records are packed as the wide ones are: at the start of the
// caller's buffer, their strings after them.
#include "platform/spool/winspool.h"

struct PRINTER_DEFAULTSA {
    LPSTR pDatatype;
    void* pDevMode;
    ACCESS_MASK DesiredAccess;
};

struct PRINTER_INFO_2A {
    LPSTR pServerName;
    LPSTR pPrinterName;
    LPSTR pShareName;
    LPSTR pPortName;
    LPSTR pDriverName;
    LPSTR pComment;
    LPSTR pLocation;
    void* pDevMode;
    LPSTR pSepFile;
    LPSTR pPrintProcessor;
    LPSTR pDatatype;
    LPSTR pParameters;
    PSECURITY_DESCRIPTOR pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};

// File fields hold absolute paths; pDependentFiles is a list of them, each zero-terminated,
// ended by an extra zero.
struct DRIVER_INFO_3A {
    DWORD cVersion;
    LPSTR pName;
    LPSTR pEnvironment;
    LPSTR pDriverPath;
    LPSTR pDataFile;
    LPSTR pConfigFile;
    LPSTR pHelpFile;
    LPSTR pDependentFiles;
    LPSTR pMonitorName;
    LPSTR pDefaultDataType;
};

// The right to delete the object, part of PRINTER_ALL_ACCESS.
inline constexpr ACCESS_MASK DELETE = 0x00010000;

// DeletePrinterDriverExA: the driver's files that no remaining driver lists go too; only
// the version given in dwVersionFlag is deleted.
inline constexpr DWORD DPD_DELETE_UNUSED_FILES = 0x00000001;
inline constexpr DWORD DPD_DELETE_SPECIFIC_VERSION = 0x00000002;

extern "C" {

BOOL OpenPrinterA(LPCSTR pPrinterName, LPHANDLE phPrinter, const PRINTER_DEFAULTSA* pDefault);
// Level 2 only.
BOOL EnumPrintersA(DWORD Flags, LPCSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned);
// Level 3 only. On a system of the Windows 9x family (see os_version.h) dependent files are
// listed by their names alone.
BOOL EnumPrinterDriversA(LPCSTR pName, LPCSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                         LPDWORD pcbNeeded, LPDWORD pcReturned);
BOOL GetPrinterDriverDirectoryA(LPCSTR pName, LPCSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory, DWORD cbBuf,
                                LPDWORD pcbNeeded);

// Needs a handle opened with DELETE. The printer's queued jobs and its printer data go with it.
BOOL DeletePrinter(HANDLE hPrinter);
// A connection (a printer without PRINTER_ATTRIBUTE_LOCAL); anything else fails with
// ERROR_INVALID_PRINTER_NAME.
BOOL DeletePrinterConnectionA(LPCSTR pName);
// The driver of the local machine leaves the spooler; its files stay. A driver that a
// printer uses is refused with ERROR_PRINTER_DRIVER_IN_USE.
BOOL DeletePrinterDriverA(LPCSTR pName, LPCSTR pEnvironment, LPCSTR pDriverName);
// As DeletePrinterDriverA, with the DPD_ flags above. Unused files are deleted only as
// regular files directly inside the environment's driver directory, never through a link;
// a read-only file stays.
BOOL DeletePrinterDriverExA(LPCSTR pName, LPCSTR pEnvironment, LPCSTR pDriverName, DWORD dwDeleteFlag,
                            DWORD dwVersionFlag);

} // extern "C"
