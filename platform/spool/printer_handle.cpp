/*
 * Keeps printer handles in the one HandleTable, looked up as PrinterHandle; shared ownership lets
 * a call finish with a printer already removed.
 */
#include "platform/spool/spool_call.h"

namespace qx::spool {

HANDLE AddPrinterHandle(std::shared_ptr<PrinterHandle> printer)
{
    return HandleTable::Instance().Insert(std::move(printer));
}

std::shared_ptr<PrinterHandle> FindPrinterHandle(HANDLE handle)
{
    return HandleTable::Instance().Find<PrinterHandle>(handle);
}

std::shared_ptr<PrinterHandle> RemovePrinterHandle(HANDLE handle)
{
    return HandleTable::Instance().Remove<PrinterHandle>(handle);
}

} // namespace qx::spool
