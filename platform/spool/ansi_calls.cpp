// The 8-bit forms of the spooler calls: the wide call does the work, its records are
// handed back with their strings in UTF-8.
#include "platform/spool/info_packer.h"
#include "platform/spool/winspool_ansi.h"
#include "platform/win/code_page.h"
#include "platform/win/os_version.h"
#include "platform/win/wide_string.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace qx::spool;

namespace {

// A caller's 8-bit text as the wide calls take it; null stays null.
class Wide {
public:
    explicit Wide(LPCSTR text)
    {
        // The optional keeps null apart from empty text: a null argument leaves it unset, while ""
        // becomes an empty string with a valid pointer.
        if (text)
            text_ = qx::Utf8ToUtf16(text);
    }
    // The pointer belongs to this object and is valid only while the object lives.
    LPCWSTR get() const { return text_ ? text_->c_str() : nullptr; }

private:
    std::optional<std::u16string> text_;
};

// The records of a wide enumeration, asked for at the size it needs until they fit.
template <class Enumerate>
BOOL FetchRecords(Enumerate&& enumerate, std::vector<BYTE>& records, DWORD& count)
{
    DWORD needed = 0;
    // The first call passes no buffer, to learn the size. If it succeeds there was nothing to
    // store, and the records stay empty.
    if (enumerate(nullptr, 0, &needed, &count))
        return TRUE;
    // The set of records can grow between two calls, so one retry may not be enough. If 400 bytes
    // were asked for and 520 are needed by then, the failed call updates needed and the next pass
    // allocates 520. Another error ends the loop and stays as the last error for the caller.
    while (GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        records.assign(needed, 0);
        if (enumerate(records.data(), needed, &needed, &count))
            return TRUE;
    }
    return FALSE;
}

// Here Wide is a record type and hides the text class of the same name. The records lie back to
// back at the start of the buffer, with no bounds check, so the index must be below the count that
// FetchRecords gave.
template <class Wide>
const Wide& RecordAt(const std::vector<BYTE>& records, size_t index)
{
    return reinterpret_cast<const Wide*>(records.data())[index];
}

// Builds one 8-bit printer record: strings go through the packer, numbers are copied as they are.
// Members not assigned here stay null or zero because of the empty braces.
PRINTER_INFO_2A Printer2(InfoPacker& packer, const PRINTER_INFO_2W& wide)
{
    PRINTER_INFO_2A info {};
    info.pServerName = packer.Ansi(wide.pServerName);
    info.pPrinterName = packer.Ansi(wide.pPrinterName);
    info.pShareName = packer.Ansi(wide.pShareName);
    info.pPortName = packer.Ansi(wide.pPortName);
    info.pDriverName = packer.Ansi(wide.pDriverName);
    info.pComment = packer.Ansi(wide.pComment);
    info.pLocation = packer.Ansi(wide.pLocation);
    info.pSepFile = packer.Ansi(wide.pSepFile);
    info.pPrintProcessor = packer.Ansi(wide.pPrintProcessor);
    info.pDatatype = packer.Ansi(wide.pDatatype);
    info.pParameters = packer.Ansi(wide.pParameters);
    info.Attributes = wide.Attributes;
    info.Priority = wide.Priority;
    info.DefaultPriority = wide.DefaultPriority;
    info.StartTime = wide.StartTime;
    info.UntilTime = wide.UntilTime;
    info.Status = wide.Status;
    info.cJobs = wide.cJobs;
    info.AveragePPM = wide.AveragePPM;
    return info;
}

bool IsNineXFamily()
{
    OSVERSIONINFOA version {};
    // GetVersionExA reads the size member to learn which layout the caller passed, so it must be
    // set before the call.
    version.dwOSVersionInfoSize = sizeof(version);
    return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

// The systems of the Windows 9x family list dependent files by their names alone.
std::u16string DependentFiles(LPCWSTR files)
{
    std::u16string list;
    const bool namesOnly = IsNineXFamily();
    // The list is a run of terminated names closed by an empty one. The step of size plus one
    // passes over a name and its terminator, and a null list gives no passes at all.
    for (; files && *files; files += qx::View(files).size() + 1) {
        std::u16string_view file = qx::View(files);
        // On those systems "/d/a.so" becomes "a.so". A name without a slash is kept whole:
        // find_last_of returns npos, and adding 1 wraps it to 0.
        if (namesOnly)
            file = file.substr(file.find_last_of(u'/') + 1);
        list.append(file).push_back(u'\0');
    }
    // This extra terminator closes the list, so "a.so" and "b.so" end as a.so, null, b.so, null,
    // null. With no files the result is still a readable empty list.
    list.push_back(u'\0');
    return list;
}

DRIVER_INFO_3A Driver3(InfoPacker& packer, const DRIVER_INFO_3W& wide)
{
    DRIVER_INFO_3A info {};
    info.cVersion = wide.cVersion;
    info.pName = packer.Ansi(wide.pName);
    info.pEnvironment = packer.Ansi(wide.pEnvironment);
    info.pDriverPath = packer.Ansi(wide.pDriverPath);
    info.pDataFile = packer.Ansi(wide.pDataFile);
    info.pConfigFile = packer.Ansi(wide.pConfigFile);
    info.pHelpFile = packer.Ansi(wide.pHelpFile);
    // The temporary string returned by DependentFiles lives until the end of this statement, so
    // its pointer is valid while the packer reads it.
    info.pDependentFiles = packer.AnsiMultiString(DependentFiles(wide.pDependentFiles).c_str());
    info.pMonitorName = packer.Ansi(wide.pMonitorName);
    info.pDefaultDataType = packer.Ansi(wide.pDefaultDataType);
    return info;
}

// The wide enumeration's records, each converted to its 8-bit record and packed for the caller.
template <class Ansi, class WideRecord, class Enumerate, class Convert>
BOOL EnumerateAnsi(bool knownLevel, Enumerate&& enumerate, Convert&& convert, LPBYTE buffer, DWORD size,
                   LPDWORD needed, LPDWORD returned)
{
    // CheckInfoRequest is not given this pointer, so it needs a check of its own before the
    // records are packed.
    if (!returned)
        return Fail(ERROR_INVALID_PARAMETER);
    // The enumerators below ask the wide call for a fixed level, so the level the caller wanted
    // has to be judged here; the wide call would not notice a wrong one.
    if (!CheckInfoRequest(knownLevel, buffer, size, needed))
        return FALSE;
    std::vector<BYTE> records;
    DWORD count = 0;
    if (!FetchRecords(enumerate, records, count))
        return FALSE;
    // The caller's buffer is measured against the 8-bit records, not the wide ones, because the
    // same strings take a different number of bytes in UTF-8. The wide records stay alive in the
    // local vector until packing is done.
    return PackRecords<Ansi>(
        count, [&](InfoPacker& packer, size_t i) { return convert(packer, RecordAt<WideRecord>(records, i)); }, buffer,
        size, needed, returned);
}

} // namespace

extern "C" BOOL OpenPrinterA(LPCSTR pPrinterName, LPHANDLE phPrinter, const PRINTER_DEFAULTSA* pDefault)
{
    return qx::CatchToLastError<BOOL>(FALSE, [&]() -> BOOL {
        // The access mask is what carries over from the caller's defaults; the first two members
        // are passed as null. Without defaults the wide call gets a null pointer, not an empty
        // record.
        PRINTER_DEFAULTSW defaults {nullptr, nullptr, pDefault ? pDefault->DesiredAccess : 0};
        // The temporary Wide lasts until the wide call has returned, so its pointer can be passed
        // straight in.
        return OpenPrinterW(Wide(pPrinterName).get(), phPrinter, pDefault ? &defaults : nullptr);
    });
}

extern "C" BOOL EnumPrintersA(DWORD Flags, LPCSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                              LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    return qx::CatchToLastError<BOOL>(FALSE, [&]() -> BOOL {
        const Wide name(Name);
        auto enumerate = [&](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
            // The level must match the PRINTER_INFO_2W type named below, because RecordAt casts
            // the returned bytes to that type.
            return EnumPrintersW(Flags, name.get(), 2, buffer, size, needed, returned);
        };
        return EnumerateAnsi<PRINTER_INFO_2A, PRINTER_INFO_2W>(Level == 2, enumerate, Printer2, pPrinterEnum, cbBuf,
                                                               pcbNeeded, pcReturned);
    });
}

extern "C" BOOL EnumPrinterDriversA(LPCSTR pName, LPCSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                    LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    return qx::CatchToLastError<BOOL>(FALSE, [&]() -> BOOL {
        const Wide name(pName);
        const Wide environment(pEnvironment);
        auto enumerate = [&](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
            // Level 3 goes with the DRIVER_INFO_3W type given to EnumerateAnsi; the two must
            // change together.
            return EnumPrinterDriversW(name.get(), environment.get(), 3, buffer, size, needed, returned);
        };
        return EnumerateAnsi<DRIVER_INFO_3A, DRIVER_INFO_3W>(Level == 3, enumerate, Driver3, pDriverInfo, cbBuf,
                                                             pcbNeeded, pcReturned);
    });
}

extern "C" BOOL GetPrinterDriverDirectoryA(LPCSTR pName, LPCSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                           DWORD cbBuf, LPDWORD pcbNeeded)
{
    if (!pcbNeeded)
        return Fail(ERROR_INVALID_PARAMETER);
    return qx::CatchToLastError<BOOL>(FALSE, [&]() -> BOOL {
        WCHAR directory[4096];
        DWORD wideNeeded = 0;
        // The path is fetched whole into a local buffer, since its UTF-8 size is known only after
        // conversion. Level, server name and environment are passed on for the wide call to judge,
        // and its error is left in place.
        if (!GetPrinterDriverDirectoryW(Wide(pName).get(), Wide(pEnvironment).get(), Level,
                                        reinterpret_cast<LPBYTE>(directory), sizeof(directory), &wideNeeded))
            return FALSE;
        const std::string utf8 = qx::Utf16ToUtf8(directory);
        *pcbNeeded = static_cast<DWORD>(utf8.size() + 1);
        // The needed size has been stored by now, so a first call without a buffer fails but
        // learns what to allocate. A path of 20 UTF-8 bytes needs 21, with the terminator.
        if (!pDriverDirectory || cbBuf < *pcbNeeded)
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        std::memcpy(pDriverDirectory, utf8.c_str(), utf8.size() + 1);
        return TRUE;
    });
}
