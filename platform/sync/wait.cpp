/*
 * Finds the object behind a handle and lets it do the waiting; the shared pointer keeps the object
 * alive even if the handle is closed meanwhile.
 */
#include "platform/sync/wait.h"

#include "platform/win/last_error.h"

extern "C" DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs)
{
    return qx::CatchToLastError(WAIT_FAILED, [&] {
        const std::shared_ptr<qx::HandleObject> object = qx::HandleTable::Instance().Find(handle);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        return object->Wait(timeoutMs);
    });
}
