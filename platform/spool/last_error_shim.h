#pragma once
// The last error of the BOOL-returning spooler and event-log calls. A thread-local of
// our own until the shared last error exists; then SetLastErrorCode forwards to it.
#include "platform/win/types.h"

namespace qx::spool {

void SetLastErrorCode(DWORD code);
DWORD LastErrorCode();

} // namespace qx::spool
