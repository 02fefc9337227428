// DrvConvertDevMode and DrvQueryJobAttributes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "inc/jvx_error.h"
#include "platform/spool/winspool.h"
#include "platform/win/last_error.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/driverui/entry/driverui_exports.h"

namespace {

// Answers the spooler's two job-record questions: converting a DEVMODE between layouts, and
// describing a job's attributes. DrvConvertDevMode passes through ConvertDevMode to one handler
// for each mode, and those handlers share one protocol: needed carries the buffer size in bytes
// in, and the size used or required out. Convert and Convert351 rewrite the caller's input, while
// DriverDefault ignores it and rebuilds the printer's stored record through StoredRecord.
// DrvQueryJobAttributes stands apart and reads only the DEVMODE it is given.
constexpr WORD kSize351 = 188;
constexpr LONG kNeeded351 = kSize351 + kDevmodePrivateSize;
constexpr LONG kNeededDefault = kJobRecordSize;
constexpr WORD kSpecVersion351 = 0x320;
constexpr DWORD kDriverCopies = 999;

// Always returns FALSE, so a caller can set the error and leave in one statement.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// The caller must have set dmSize and dmDriverExtra in output, because they choose the target
// layout and the space it needs. On failure needed keeps the value the caller passed.
BOOL Convert(const DEVMODEW* input, DEVMODEW* output, LONG* needed)
{
    if (output == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    const LONG size = LONG{output->dmSize} + output->dmDriverExtra;
    if (*needed < size || CopyDevmode(output, input) == 0)
        return Fail(ERROR_INVALID_PARAMETER);
    // A driver record handed out is one every reader can use as it stands.
    if (IsValidDevmode(output))
        NormalizePrivateDevmode(RecordOf(output));
    *needed = size;
    return TRUE;
}

// Unlike Convert, this writes the target header itself, so output may arrive uninitialised.
BOOL Convert351(const DEVMODEW* input, DEVMODEW* output, LONG* needed)
{
    // The size is tested before the pointer so that a caller can pass a null output with a size of
    // 0 and learn the size to allocate: 188 public bytes plus the private part.
    if (*needed < kNeeded351) {
        *needed = kNeeded351;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    if (output == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    output->dmSpecVersion = kSpecVersion351;
    output->dmSize = kSize351;
    output->dmDriverVersion = kDriverVersion;
    output->dmDriverExtra = kDevmodePrivateSize;
    if (CopyDevmode(output, input) == 0)
        return Fail(ERROR_INVALID_PARAMETER);
    *needed = kNeeded351;
    return TRUE;
}

// The printer's stored DEVMODE as a whole driver record. Only what the stored record holds
// within its buffer is read: at most its first 220 public bytes and, when it carries the
// driver's signatures, the private part, checked field by field.
void StoredRecord(const PRINTER_INFO_2W& info, const BYTE* end, PRIVDEVMODE& record)
{
    const DEVMODEW* stored = DevmodeWithin(info.pDevMode, end);
    const auto* bytes = reinterpret_cast<const BYTE*>(stored);
    if (stored == nullptr) {
        SetDefaultDevmode(&record.dm, info.pPrinterName);
        return;
    }
    // Zeroing first makes public fields beyond a shorter stored dmSize, and a private part that is
    // not copied, read as 0.
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, stored, std::min<size_t>(stored->dmSize, kDevmodePublicSize));
    if (stored->dmSize + size_t{kDevmodePrivateSize} <= size_t(end - bytes) && HasPrivateDevmode(stored)) {
        // The private part follows the stored public part, whose length varies, but has a fixed
        // place in the record. With a stored dmSize of 188 it moves from offset 188 to offset 220.
        std::memcpy(reinterpret_cast<BYTE*>(&record) + kDevmodePublicSize, bytes + stored->dmSize, kDevmodePrivateSize);
        NormalizePrivateDevmode(record);
        // The header must now describe the record's own layout; a leftover dmSize of 188 would
        // send readers to the wrong offset for the private part.
        record.dm.dmSpecVersion = kDriverSpecVersion;
        record.dm.dmDriverVersion = kDriverVersion;
        record.dm.dmSize = kDevmodePublicSize;
        record.dm.dmDriverExtra = kDevmodePrivateSize;
    }
}

BOOL DriverDefault(LPWSTR printerName, DEVMODEW* output, LONG* needed)
{
    if (*needed < kNeededDefault) {
        *needed = kNeededDefault;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    if (output == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    *needed = kNeededDefault;
    HANDLE printer = nullptr;
    if (printerName == nullptr || !OpenPrinterW(printerName, &printer, nullptr))
        return FALSE;
    // The first GetPrinterW call has no buffer and only fetches the size. The vector is never
    // smaller than the fixed structure, so level2 can be formed even when that size is 0.
    DWORD size = 0;
    GetPrinterW(printer, 2, nullptr, 0, &size);
    std::vector<BYTE> info(std::max<DWORD>(size, sizeof(PRINTER_INFO_2W)));
    const BOOL read = size != 0 && GetPrinterW(printer, 2, info.data(), size, &size);
    // Closing here covers both outcomes of the read. The strings and the DEVMODE that level2
    // points to lie in info, which therefore has to outlive StoredRecord.
    ClosePrinter(printer);
    const auto* level2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    if (!read || level2->pPrinterName == nullptr)
        return FALSE;
    PRIVDEVMODE record;
    StoredRecord(*level2, info.data() + info.size(), record);
    std::memcpy(output, &record, sizeof record);
    return TRUE;
}

BOOL ConvertDevMode(LPWSTR printerName, DEVMODEW* input, DEVMODEW* output, LONG* needed, DWORD mode)
{
    // Each handler dereferences needed without a test of its own.
    if (needed == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    switch (mode) {
    case CDM_CONVERT:
        return Convert(input, output, needed);
    case CDM_CONVERT351:
        return Convert351(input, output, needed);
    case CDM_DRIVER_DEFAULT:
        return DriverDefault(printerName, output, needed);
    default:
        return FALSE;
    }
}

} // namespace

BOOL DrvConvertDevMode(LPWSTR printerName, DEVMODEW* input, DEVMODEW* output, LONG* needed, DWORD mode)
{
    try {
        return ConvertDevMode(printerName, input, output, needed, mode);
    } catch (...) {
        JvxLogInternalError(-1, u"convert_devmode.cpp", __LINE__);
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

BOOL DrvQueryJobAttributes(HANDLE /*printer*/, DEVMODEW* devmode, DWORD level, LPBYTE info)
{
    ATTRIBUTE_INFO_3 attributes{};
    attributes.dwJobNumberOfPagesPerSide = 1;
    attributes.dwDrvNumberOfPagesPerSide = 1;
    attributes.dwNupBorderFlags = 1;
    attributes.dwJobNumberOfCopies = devmode != nullptr ? static_cast<DWORD>(devmode->dmCopies) : 1;
    attributes.dwDrvNumberOfCopies = kDriverCopies;
    if (devmode != nullptr) {
        attributes.dmPrintQuality = devmode->dmPrintQuality;
        attributes.dmYResolution = devmode->dmYResolution;
    }
    // Each level extends the one before by a DWORD, so the copied length is 7, 8 or 9 DWORDs:
    // level 1 gets 28 bytes and level 3 gets 36. Any other level leaves info untouched.
    if (info != nullptr && level >= 1 && level <= 3)
        std::memcpy(info, &attributes, (6 + level) * sizeof(DWORD));
    return TRUE;
}
