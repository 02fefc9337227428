/*
 * Keeps one error code per thread, zero until SetError stores one.
 */
#include "platform/module/module_last_error.h"

namespace qx::module {
namespace {
thread_local DWORD lastError = 0;
}

void SetError(DWORD code)
{
    lastError = code;
}

DWORD LastError()
{
    return lastError;
}

} // namespace qx::module
