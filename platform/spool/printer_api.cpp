// Opening printers, reading and changing their information, enumerating them.
#include <cstring>

#include "platform/spool/info_packer.h"
#include "platform/spool/job_control.h"
#include "platform/spool/printer_info.h"
#include "platform/spool/printer_publish.h"
#include "platform/spool/spool_call.h"
#include "platform/spool/spool_refusal.h"
#include "platform/spool/spool_tables.h"
#include "platform/win/security.h"
#include "platform/win/wide_string.h"

using namespace qx::spool;
using qx::store::db::Mode;
using qx::store::db::Run;
using qx::store::db::Session;

namespace {

// The bytes of a caller's DEVMODE: its public part (dmSize, at offset 68) and its
// private part (dmDriverExtra, at 70). Nothing when the sizes cannot be right.
std::optional<std::vector<BYTE>> DevModeBytes(const DEVMODEW* devMode)
{
    // Offset 72 is where the two size fields end (68 + 2 + 2), so a public part shorter than that
    // would not even hold them.
    constexpr size_t kSizeOffset = 68;
    constexpr size_t kMinimumSize = 72;
    const auto* bytes = reinterpret_cast<const BYTE*>(devMode);
    WORD sizes[2];
    // One copy fetches both neighbouring fields: sizes[0] is the public part and sizes[1] the
    // private part. memcpy asks for no alignment of the caller's pointer.
    std::memcpy(sizes, bytes + kSizeOffset, sizeof(sizes));
    if (sizes[0] < kMinimumSize)
        return std::nullopt;
    // The caller must have as many readable bytes as the fields say: 220 public and 100 private
    // copy 320. The WORDs are added as int, so the sum cannot wrap.
    return std::vector<BYTE>(bytes, bytes + sizes[0] + sizes[1]);
}

// Applies a level 2 record to the printer; fields left null keep their values.
LONG ApplyInfo2(Session& session, const PRINTER_INFO_2W& info, PrinterRecord& printer)
{
    // The name may be repeated, in any case, but not changed: a record carrying a different name
    // is refused before anything else is looked at.
    if (info.pPrinterName && !qx::EqualsNoCase(info.pPrinterName, printer.name))
        return ERROR_INVALID_PRINTER_NAME;
    // The driver must be found for the local environment. The printer then takes the name
    // FindDriver filled in, not the caller's spelling.
    if (info.pDriverName) {
        DriverInstall driver;
        if (!tables::FindDriver(session, info.pDriverName, LocalEnvironment(), driver))
            return ERROR_UNKNOWN_PRINTER_DRIVER;
        printer.driver = driver.name;
    }
    if (info.pPortName)
        printer.port = info.pPortName;
    if (info.pDevMode) {
        printer.devMode = DevModeBytes(info.pDevMode);
        if (!printer.devMode)
            return ERROR_INVALID_PARAMETER;
    }
    // Attributes has no null form to mean "keep", so it replaces the old bits each time; a caller
    // must pass back those it wants to stay, and 0 clears them all.
    printer.attributes = info.Attributes;
    // Until this call only the in-memory record has changed, so each early return above leaves the
    // stored printer as it was, even when the driver or port was already taken over.
    tables::UpdatePrinter(session, printer);
    return ERROR_SUCCESS;
}

// One attribute bit sorts a printer as local or as a connection, and then one flag decides. A
// local printer asked for with PRINTER_ENUM_CONNECTIONS alone is left out, and flags with neither
// bit select nothing.
bool Selected(DWORD flags, const PrinterRecord& printer)
{
    bool local = (printer.attributes & PRINTER_ATTRIBUTE_LOCAL) != 0;
    return local ? (flags & PRINTER_ENUM_LOCAL) != 0 : (flags & PRINTER_ENUM_CONNECTIONS) != 0;
}

} // namespace

// Finds the printer, asks whether the open is to be refused, checks the rights wanted, and only
// then registers a handle. The caller's handle is set to null first, so a failure after that point
// leaves null there.
extern "C" BOOL OpenPrinterW(LPCWSTR pPrinterName, LPHANDLE phPrinter, const PRINTER_DEFAULTSW* pDefault)
{
    if (!phPrinter)
        return Fail(ERROR_INVALID_PARAMETER);
    *phPrinter = nullptr;
    return qx::CatchToLastError<BOOL>(FALSE, [&]() -> BOOL {
        PrinterRecord printer;
        LONG status = Run(Mode::Read, [&](Session& session) -> LONG {
            return tables::FindPrinter(session, qx::View(pPrinterName), printer) ? ERROR_SUCCESS
                                                                                        : ERROR_INVALID_PRINTER_NAME;
        });
        if (status != ERROR_SUCCESS)
            return Fail(status);
        // Asked with the stored name rather than the caller's spelling, and before the rights are
        // checked, so a refusal here wins over ERROR_ACCESS_DENIED.
        if (DWORD refused = RefusalOf(RefusedCall::OpenPrinter, printer.name); refused != ERROR_SUCCESS)
            return Fail(refused);
        // No defaults and a DesiredAccess of 0 both come to PRINTER_ACCESS_USE, so a handle does
        // not end up with an empty mask.
        const ACCESS_MASK access = pDefault && pDefault->DesiredAccess ? pDefault->DesiredAccess : PRINTER_ACCESS_USE;
        // Administering a printer (changing it or its data) is for administrators only.
        if ((access & PRINTER_ACCESS_ADMINISTER) && !qx::security::CallerIsAdministrator())
            return Fail(ERROR_ACCESS_DENIED);
        // The handle keeps the printer's id and name, not its record: GetPrinterW and SetPrinterW
        // read the record afresh by id, while the printer data calls build their key from the
        // name.
        auto handle = std::make_shared<PrinterHandle>();
        handle->printerId = printer.id;
        handle->name = printer.name;
        // Later writes test this mask instead of asking again who the caller is, so the rights
        // settled at opening last as long as the handle.
        handle->access = access;
        *phPrinter = AddPrinterHandle(std::move(handle));
        return TRUE;
    });
}

// Takes the handle out of the table before anything else, so new lookups fail at once and a second
// close gets ERROR_INVALID_HANDLE.
extern "C" BOOL ClosePrinter(HANDLE hPrinter)
{
    return qx::CatchToLastError<BOOL>(FALSE, [&]() -> BOOL {
        std::shared_ptr<PrinterHandle> printer = RemovePrinterHandle(hPrinter);
        if (!printer)
            return Fail(ERROR_INVALID_HANDLE);
        // A call that found the handle earlier may still be working under this mutex, so closing
        // waits for it. The lock is declared after the pointer and so released first; the other
        // order could destroy a mutex still held.
        std::lock_guard lock(printer->mutex);
        if (printer->job)
            DropJob(*printer);
        return TRUE;
    });
}

extern "C" BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded)
{
    // Level 7 has to branch off before the level check, which accepts only 2 and 5 and would turn
    // it away.
    if (Level == 7)
        return GetPublishing(hPrinter, pPrinter, cbBuf, pcbNeeded);
    if (!CheckInfoRequest(IsPrinterInfoLevel(Level), pPrinter, cbBuf, pcbNeeded))
        return FALSE;
    return WithPrinter(hPrinter, [&](PrinterHandle& handle) -> BOOL {
        // A list of one lets this call share its packing with EnumPrintersW; there is no count to
        // report, hence the null last argument.
        std::vector<PrinterView> view(1);
        LONG status = Run(Mode::Read, [&](Session& session) -> LONG {
            // A handle can outlive its printer's record, so a failed lookup by id is reported as
            // an invalid handle.
            if (!tables::PrinterById(session, handle.printerId, view[0].printer))
                return ERROR_INVALID_HANDLE;
            view[0].queuedJobs = tables::QueuedJobs(session, handle.printerId);
            return ERROR_SUCCESS;
        });
        if (status != ERROR_SUCCESS)
            return Fail(status);
        return PackPrinterInfo(view, Level, pPrinter, cbBuf, pcbNeeded, nullptr);
    });
}

extern "C" BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command)
{
    // Level 7 with any other command falls through to ERROR_INVALID_LEVEL, whereas level 2 with a
    // command gives ERROR_NOT_SUPPORTED.
    if (Level == 7 && Command == 0)
        return SetPublishing(hPrinter, reinterpret_cast<const PRINTER_INFO_7W*>(pPrinter));
    if (Level != 2)
        return Fail(ERROR_INVALID_LEVEL);
    if (Command != 0)
        return Fail(ERROR_NOT_SUPPORTED);
    if (!pPrinter)
        return Fail(ERROR_INVALID_PARAMETER);
    return WithPrinter(hPrinter, [&](PrinterHandle& handle) -> BOOL {
        if (!(handle.access & PRINTER_ACCESS_ADMINISTER))
            return Fail(ERROR_ACCESS_DENIED);
        PRINTER_INFO_2W info;
        // Copied out because a byte pointer promises no alignment. The copy is shallow: its
        // strings and DEVMODE are still the caller's memory and must stay valid until ApplyInfo2
        // is done.
        std::memcpy(&info, pPrinter, sizeof(info));
        // The record is read and written back inside one write session, so fields the caller left
        // null are refilled from the current record, not from one read at opening.
        LONG status = Run(Mode::Write, [&](Session& session) -> LONG {
            PrinterRecord printer;
            if (!tables::PrinterById(session, handle.printerId, printer))
                return ERROR_INVALID_HANDLE;
            return ApplyInfo2(session, info, printer);
        });
        return status == ERROR_SUCCESS ? TRUE : Fail(status);
    });
}

extern "C" BOOL EnumPrintersW(DWORD Flags, LPCWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                              LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    if (!pcReturned)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!CheckInfoRequest(IsPrinterInfoLevel(Level), pPrinterEnum, cbBuf, pcbNeeded))
        return FALSE;
    // Only the unnamed listing is offered; a server or domain name is refused rather than ignored.
    if (!qx::View(Name).empty())
        return Fail(ERROR_INVALID_NAME);
    return qx::CatchToLastError<BOOL>(FALSE, [&]() -> BOOL {
        std::vector<PrinterView> views;
        LONG status = Run(Mode::Read, [&](Session& session) -> LONG {
            for (PrinterRecord& printer : tables::ListPrinters(session)) {
                if (!Selected(Flags, printer))
                    continue;
                // Counted before the next line moves the record away, while its id can still be
                // relied on.
                DWORD queued = tables::QueuedJobs(session, printer.id);
                views.push_back({std::move(printer), queued});
            }
            return ERROR_SUCCESS;
        });
        if (status != ERROR_SUCCESS)
            return Fail(status);
        // An empty list is packed like any other, so finding no matching printer is not turned
        // into an error here.
        return PackPrinterInfo(views, Level, pPrinterEnum, cbBuf, pcbNeeded, pcReturned);
    });
}
