#include "platform/spool/spool_call.h"
#include "platform/store/handle_table.h"

namespace qx::spool {
namespace {

store::HandleTable<PrinterHandle>& Table()
{
    static store::HandleTable<PrinterHandle> table(0x20000000);
    return table;
}

} // namespace

HANDLE AddPrinterHandle(std::shared_ptr<PrinterHandle> printer) { return Table().Add(std::move(printer)); }

std::shared_ptr<PrinterHandle> FindPrinterHandle(HANDLE handle) { return Table().Find(handle); }

std::shared_ptr<PrinterHandle> RemovePrinterHandle(HANDLE handle) { return Table().Remove(handle); }

} // namespace qx::spool
