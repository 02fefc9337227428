#pragma once
// What the test controls make of the next WritePrinter call.
#include "platform/spool/spool_admin.h"

namespace qx::spool {

struct WriteDecision {
    DWORD allowed = 0;    // bytes the call may take
    DWORD failError = 0;  // non-zero: the call fails with this error
    DWORD markStatus = 0; // non-zero: the job gets these status bits first
};

WriteDecision NextWriteDecision(DWORD requested);

} // namespace qx::spool
