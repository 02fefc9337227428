#pragma once
#include "platform/win/handle_table.h"

// Waits for a mutex (taking it) or a thread (its end): WAIT_OBJECT_0, WAIT_TIMEOUT, or
// WAIT_FAILED with the last error set. A timeout of INFINITE waits without limit.
extern "C" DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs);
