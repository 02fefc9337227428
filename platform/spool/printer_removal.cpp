// Removing printers and printer connections.
#include "platform/spool/spool_call.h"
#include "platform/spool/spool_refusal.h"
#include "platform/spool/spool_tables.h"
#include "platform/spool/winspool_ansi.h"
#include "platform/store/key_tree.h"
#include "platform/win/code_page.h"

#include <vector>

using namespace qx::spool;
using qx::store::db::Mode;
using qx::store::db::Run;
using qx::store::db::Session;
namespace tree = qx::store::tree;

namespace {

// A key and everything below it, deepest first, as the registry deletes only keys without
// subkeys. The way down is kept in a list, not on the call stack: an older or damaged store may
// hold any depth.
LONG DeleteKeyTree(Session& session, qx::store::KeyId top)
{
    std::vector<qx::store::KeyId> way{top};
    std::u16string name;
    int64_t written = 0;
    while (!way.empty()) {
        const qx::store::KeyId key = way.back();
        if (tree::SubkeyAt(session, key, 0, name, written) == ERROR_SUCCESS) {
            qx::store::KeyId child;
            if (LONG status = tree::Open(session, key, name, child); status != ERROR_SUCCESS)
                return status;
            way.push_back(child);
            continue;
        }
        if (LONG status = tree::DeleteKey(session, key); status != ERROR_SUCCESS)
            return status;
        way.pop_back();
    }
    return ERROR_SUCCESS;
}

// The printer's row, its jobs' rows and its printer data. Jobs that have reached their port
// stay where they went.
LONG RemovePrinter(Session& session, const PrinterRecord& printer)
{
    session.Prepare("DELETE FROM spool_job WHERE printer = ?1").Bind(1, printer.id).Run();
    session.Prepare("DELETE FROM spool_printer WHERE id = ?1").Bind(1, printer.id).Run();
    const qx::store::KeyId machine = tree::HiveRoot(session, qx::store::Hive::LocalMachine, false);
    qx::store::KeyId key;
    if (tree::Open(session, machine, PrinterKeyPath(printer.name), key) != ERROR_SUCCESS)
        return ERROR_SUCCESS;
    return DeleteKeyTree(session, key);
}

} // namespace

extern "C" BOOL DeletePrinter(HANDLE hPrinter)
{
    return WithPrinter(hPrinter, [&](PrinterHandle& handle) -> BOOL {
        if (!(handle.access & DELETE))
            return Fail(ERROR_ACCESS_DENIED);
        if (DWORD refused = RefusalOf(RefusedCall::DeletePrinter, handle.name); refused != ERROR_SUCCESS)
            return Fail(refused);
        LONG status = Run(Mode::Write, [&](Session& session) -> LONG {
            PrinterRecord printer;
            if (!tables::PrinterById(session, handle.printerId, printer))
                return ERROR_INVALID_HANDLE;
            return RemovePrinter(session, printer);
        });
        return status == ERROR_SUCCESS ? TRUE : Fail(status);
    });
}

extern "C" BOOL DeletePrinterConnectionA(LPCSTR pName)
{
    if (!pName)
        return Fail(ERROR_INVALID_PARAMETER);
    return qx::CatchToLastError<BOOL>(FALSE, [&]() -> BOOL {
        const std::u16string name = qx::Utf8ToUtf16(pName);
        if (DWORD refused = RefusalOf(RefusedCall::DeletePrinterConnection, name); refused != ERROR_SUCCESS)
            return Fail(refused);
        LONG status = Run(Mode::Write, [&](Session& session) -> LONG {
            PrinterRecord printer;
            if (!tables::FindPrinter(session, name, printer) || (printer.attributes & PRINTER_ATTRIBUTE_LOCAL))
                return ERROR_INVALID_PRINTER_NAME;
            return RemovePrinter(session, printer);
        });
        return status == ERROR_SUCCESS ? TRUE : Fail(status);
    });
}
