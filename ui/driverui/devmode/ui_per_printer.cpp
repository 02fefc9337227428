/*
 * Reads a printer's stored DEVMODE and records the printer's names for the current user, through
 * the item interface of the common printer identity. Items other than the DEVMODE go straight to
 * the base class. For the DEVMODE item, GetBytes and SetBytes first make sure the identity is
 * complete, with its port name filled in. GetBytes then lets ReadDevmode fetch the record from the
 * spooler, and puts the driver defaults in the buffer if that fails.
 */
#include "ui/driverui/devmode/ui_per_printer.h"

#include <cstring>
#include <memory>
#include <vector>

#include "common/c32/percis.h"
#include "platform/spool/winspool.h"
#include "ui/driverui/devmode/devmode_record.h"

namespace {

// Closes a printer this object opened itself.
struct OpenedPrinter {
    // Stays null when the identity already has a handle, so that handle is left open for its
    // owner.
    HANDLE handle = nullptr;
    ~OpenedPrinter()
    {
        if (handle != nullptr)
            ClosePrinter(handle);
    }
};

} // namespace

PerPrinterErr CUIPerPrinter::CheckInvariant()
{
    if (!m_IsInvariant())
        return kUIErrInvalid;
    // The port name is looked up only while it is still empty, so later calls skip that work.
    return GetStrLen(CSPerPrinterPortName) == 0 ? m_InitPortName() : PerPrinterOK;
}

PerPrinterErr CUIPerPrinter::GetBytes(DWORD item, LPVOID buffer, DWORD size, LPDWORD outSize)
{
    if (buffer == nullptr || outSize == nullptr || !m_IsInvariant())
        return kUIErrInvalid;
    if (item != kUIPerPrinterDevmode)
        return CSPerPrinter::GetBytes(item, buffer, size, outSize);
    if (const PerPrinterErr status = CheckInvariant(); status != PerPrinterOK)
        return status;
    if (size < kJobRecordSize) {
        *outSize = 0;
        return kUIErrBufferSmall;
    }
    *outSize = kJobRecordSize;
    auto* record = static_cast<BYTE*>(buffer);
    const PerPrinterErr status = ReadDevmode(record);
    // The caller gets a usable record along with the error status, so the status must still be
    // checked.
    if (status != PerPrinterOK)
        SetDefaultDevmode(reinterpret_cast<DEVMODEW*>(record), GetCStr(CSPerPrinterFriendlyName));
    return status;
}

PerPrinterErr CUIPerPrinter::ReadDevmode(BYTE* buffer)
{
    OpenedPrinter opened;
    HANDLE printer = PrinterHandle();
    if (printer == nullptr) {
        PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_READ};
        std::u16string name(GetCStr(CSPerPrinterFriendlyName));
        if (!OpenPrinterW(name.c_str(), &opened.handle, &access))
            return kUIErrOpen;
        printer = opened.handle;
    }
    DWORD needed = 0;
    // The first call only asks for the size; a size of 0 means the spooler had nothing to report.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed == 0)
        return kUIErrPrinterInfo;
    std::vector<BYTE> info(needed);
    if (!GetPrinterW(printer, 2, info.data(), needed, &needed))
        return kUIErrPrinterInfo;
    const auto* level2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    // The end of the buffer is passed along because the DEVMODE lies inside the same block as the
    // structure.
    const DEVMODEW* stored = DevmodeWithin(level2->pDevMode, info.data() + info.size());
    if (IsValidDevmode(stored)) {
        // The copy has a fixed length, so it may only follow the validity check.
        std::memcpy(buffer, stored, kJobRecordSize);
        NormalizePrivateDevmode(*reinterpret_cast<PRIVDEVMODE*>(buffer));
    } else {
        SetDefaultDevmode(reinterpret_cast<DEVMODEW*>(buffer), level2->pPrinterName);
    }
    return PerPrinterOK;
}

PerPrinterErr CUIPerPrinter::SetBytes(DWORD item, LPCVOID data, DWORD size)
{
    if (data == nullptr || !m_IsInvariant())
        return kUIErrInvalid;
    if (item != kUIPerPrinterDevmode)
        return CSPerPrinter::SetBytes(item, data, size);
    if (const PerPrinterErr status = CheckInvariant(); status != PerPrinterOK)
        return status;
    PerPrinterErr status = PerPrinterOK;
    const CSPerPrinter identity(status, GetCStr(CSPerPrinterPortName), GetCStr(CSPerPrinterFriendlyName));
    if (status != PerPrinterOK)
        return status;
    PerUserFriendlyName store(status, identity);
    if (status != PerPrinterOK)
        return status;
    status = store.StoreStr(u"FriendlyName", GetCStr(CSPerPrinterFriendlyName));
    // The port name is written only once the friendly name is stored, and the first failure is
    // what the caller sees.
    return status != PerPrinterOK ? status : store.StoreStr(u"PortName", GetCStr(CSPerPrinterPortName));
}
