#include "platform/spool/last_error_shim.h"

namespace qx::spool {
namespace {
thread_local DWORD lastError = 0;
} // namespace

void SetLastErrorCode(DWORD code) { lastError = code; }
DWORD LastErrorCode() { return lastError; }

} // namespace qx::spool
