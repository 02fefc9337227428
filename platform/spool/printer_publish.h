#pragma once
// Printer information level 7: publishing the printer in the directory service.
#include "platform/spool/winspool.h"

namespace qx::spool {

BOOL GetPublishing(HANDLE printer, LPBYTE buffer, DWORD capacity, LPDWORD needed);
// Publishing, updating and withdrawing need PRINTER_ACCESS_ADMINISTER; an update of a
// printer that is not published fails with ERROR_INVALID_PARAMETER.
BOOL SetPublishing(HANDLE printer, const PRINTER_INFO_7W* info);

} // namespace qx::spool
