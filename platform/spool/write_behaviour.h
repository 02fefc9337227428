#pragma once
// What the test controls make of the next WritePrinter call, and what they do once a job is
// whole.
#include "platform/spool/spool_admin.h"

namespace qx::spool {

struct WriteDecision {
    DWORD allowed = 0;    // bytes the call may take
    DWORD failError = 0;  // non-zero: the call fails with this error
    DWORD markStatus = 0; // non-zero: the job gets these status bits first
};

WriteDecision NextWriteDecision(DWORD requested);

// Runs the hook the tests set, if any, with the path of a job just committed.
void RunCommittedHook(const std::filesystem::path& jobFile);

} // namespace qx::spool
