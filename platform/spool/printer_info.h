#pragma once
// Printer information records (levels 2 and 5) from the printer rows.
#include <vector>

#include "platform/spool/spool_tables.h"

namespace qx::spool {

struct PrinterView {
    PrinterRecord printer;
    DWORD queuedJobs = 0;
};

bool IsPrinterInfoLevel(DWORD level);

// Packs the printers at `level` (2 or 5) into the caller's buffer.
BOOL PackPrinterInfo(const std::vector<PrinterView>& printers, DWORD level, LPBYTE buffer, DWORD capacity,
                     LPDWORD needed, LPDWORD returned);

} // namespace qx::spool
