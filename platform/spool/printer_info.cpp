/*
 * Turns printer records into the level 2 and level 5 structures callers read, written into the
 * caller's own buffer. PackPrinterInfo picks the structure, and PackRecords calls Info2 or Info5
 * with an index for each printer; these place strings and the DEVMODE through the packer and keep
 * the pointers it returns. What the record does not hold is filled with fixed defaults.
 */
#include "platform/spool/printer_info.h"

#include <cstring>

#include "platform/spool/info_packer.h"

namespace qx::spool {
namespace {

// The spooler's defaults for what this stand-in does not keep per printer.
constexpr DWORD kPriority = 1;
// Both timeouts are in milliseconds: 15 and 45 seconds.
constexpr DWORD kDeviceNotSelectedTimeout = 15000;
constexpr DWORD kTransmissionRetryTimeout = 45000;

// Whether a stored DEVMODE is as long as its public part (dmSize, at offset 68) and its
// private part (dmDriverExtra, at 70) say; a damaged store can hold anything.
bool WholeDevMode(const std::vector<BYTE>& stored)
{
    constexpr size_t kSizesAt = 68;
    WORD sizes[2];
    // The size fields end at byte 72, so anything shorter is turned down before they are read.
    if (stored.size() < kSizesAt + sizeof sizes)
        return false;
    std::memcpy(sizes, stored.data() + kSizesAt, sizeof sizes);
    // The length must match exactly: 220 and 100 fit only 320 stored bytes. A longer or shorter
    // one would leave readers trusting sizes that do not describe the data.
    return size_t{sizes[0]} + sizes[1] == stored.size();
}

PRINTER_INFO_2W Info2(InfoPacker& packer, const PrinterView& view)
{
    const PrinterRecord& printer = view.printer;
    // Zeroed first, so members not set below, such as the server name and the security descriptor,
    // read as null or 0.
    PRINTER_INFO_2W info {};
    info.pPrinterName = packer.String(printer.name);
    info.pShareName = packer.String(u"");
    info.pPortName = packer.String(printer.port);
    info.pDriverName = packer.String(printer.driver);
    info.pComment = packer.String(u"");
    info.pLocation = packer.String(u"");
    // A DEVMODE that fails the check is left null and the rest of the record still goes out, so
    // damaged settings do not hide the printer.
    if (printer.devMode && WholeDevMode(*printer.devMode))
        info.pDevMode = reinterpret_cast<LPDEVMODEW>(packer.Bytes(*printer.devMode));
    info.pSepFile = packer.String(u"");
    info.pPrintProcessor = packer.String(u"winprint");
    info.pDatatype = packer.String(u"RAW");
    info.pParameters = packer.String(u"");
    info.Attributes = printer.attributes;
    info.Priority = kPriority;
    info.Status = printer.status;
    info.cJobs = view.queuedJobs;
    return info;
}

PRINTER_INFO_5W Info5(InfoPacker& packer, const PrinterView& view)
{
    PRINTER_INFO_5W info {};
    info.pPrinterName = packer.String(view.printer.name);
    info.pPortName = packer.String(view.printer.port);
    info.Attributes = view.printer.attributes;
    info.DeviceNotSelectedTimeout = kDeviceNotSelectedTimeout;
    info.TransmissionRetryTimeout = kTransmissionRetryTimeout;
    return info;
}

} // namespace

// Callers must ask this first: PackPrinterInfo treats every level other than 2 as 5.
bool IsPrinterInfoLevel(DWORD level) { return level == 2 || level == 5; }

BOOL PackPrinterInfo(const std::vector<PrinterView>& printers, DWORD level, LPBYTE buffer, DWORD capacity,
                     LPDWORD needed, LPDWORD returned)
{
    if (level == 2) {
        return PackRecords<PRINTER_INFO_2W>(
            printers.size(), [&](InfoPacker& packer, size_t i) { return Info2(packer, printers[i]); }, buffer,
            capacity, needed, returned);
    }
    return PackRecords<PRINTER_INFO_5W>(
        printers.size(), [&](InfoPacker& packer, size_t i) { return Info5(packer, printers[i]); }, buffer, capacity,
        needed, returned);
}

} // namespace qx::spool
