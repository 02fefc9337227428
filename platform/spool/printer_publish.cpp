/*
 * Reads and changes one bit of a printer's row, PRINTER_ATTRIBUTE_PUBLISHED, and presents it as
 * the action field of a level 7 record. Both calls resolve the handle through WithPrinter, then
 * find the row by the handle's printer id inside Run. The bit is stored with the printer, whereas
 * an update changes no row and only raises a counter in memory.
 */
#include "platform/spool/printer_publish.h"

#include "platform/spool/spool_admin.h"
#include "platform/spool/spool_call.h"
#include "platform/spool/spool_tables.h"

#include <atomic>

using qx::store::db::Mode;
using qx::store::db::Run;
using qx::store::db::Session;

namespace qx::spool {
namespace {

// Held in memory only, so it starts from zero in each process. It is atomic because it is shared
// by all callers without a lock.
std::atomic<DWORD> directoryUpdates{0};

} // namespace

BOOL GetPublishing(HANDLE printer, LPBYTE buffer, DWORD capacity, LPDWORD needed)
{
    if (!needed)
        return Fail(ERROR_INVALID_PARAMETER);
    return WithPrinter(printer, [&](PrinterHandle& handle) -> BOOL {
        PrinterRecord record;
        // The row is read anew at each call: a printer deleted while its handle is open gives
        // ERROR_INVALID_HANDLE.
        const LONG status = Run(Mode::Read, [&](Session& session) -> LONG {
            return tables::PrinterById(session, handle.printerId, record) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
        });
        if (status != ERROR_SUCCESS)
            return Fail(status);
        *needed = sizeof(PRINTER_INFO_7W);
        // The size is already in *needed here, so a call with a null buffer learns how much to
        // allocate.
        if (!buffer || capacity < sizeof(PRINTER_INFO_7W))
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        const bool published = (record.attributes & PRINTER_ATTRIBUTE_PUBLISHED) != 0;
        *reinterpret_cast<PRINTER_INFO_7W*>(buffer) = {nullptr, published ? DSPRINT_PUBLISH : DSPRINT_UNPUBLISH};
        return TRUE;
    });
}

BOOL SetPublishing(HANDLE printer, const PRINTER_INFO_7W* info)
{
    if (!info || (info->dwAction != DSPRINT_PUBLISH && info->dwAction != DSPRINT_UPDATE &&
                  info->dwAction != DSPRINT_UNPUBLISH))
        return Fail(ERROR_INVALID_PARAMETER);
    const DWORD action = info->dwAction;
    return WithPrinter(printer, [&](PrinterHandle& handle) -> BOOL {
        if (!(handle.access & PRINTER_ACCESS_ADMINISTER))
            return Fail(ERROR_ACCESS_DENIED);
        const LONG status = Run(Mode::Write, [&](Session& session) -> LONG {
            PrinterRecord record;
            if (!tables::PrinterById(session, handle.printerId, record))
                return ERROR_INVALID_HANDLE;
            const bool published = (record.attributes & PRINTER_ATTRIBUTE_PUBLISHED) != 0;
            // An update returns before UpdatePrinter, so the row stays as it was.
            if (action == DSPRINT_UPDATE)
                return published ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
            if (action == DSPRINT_PUBLISH)
                record.attributes |= PRINTER_ATTRIBUTE_PUBLISHED;
            else
                record.attributes &= ~PRINTER_ATTRIBUTE_PUBLISHED;
            tables::UpdatePrinter(session, record);
            return ERROR_SUCCESS;
        });
        if (status != ERROR_SUCCESS)
            return Fail(status);
        // Counted only after Run has succeeded; an update of an unpublished printer has returned
        // above.
        if (action == DSPRINT_UPDATE)
            ++directoryUpdates;
        return TRUE;
    });
}

DWORD DirectoryUpdateCount() { return directoryUpdates; }

} // namespace qx::spool
