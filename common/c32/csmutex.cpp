/*
 * Wraps a Win32 mutex handle; if creation fails the handle stays null and both calls return the
 * error.
 */
#include "common/c32/csmutex.h"

#include "common/c32/c32_status.h"
#include "platform/sync/mutex.h"

CSMutex::CSMutex(LPCWSTR name)
{
    handle_ = CreateMutexW(nullptr, FALSE, name != nullptr && *name != u'\0' ? name : nullptr);
}

CSMutex::~CSMutex()
{
    if (handle_ != nullptr)
        CloseHandle(handle_);
}

int32_t CSMutex::Aquire()
{
    if (handle_ == nullptr)
        return CSErrMutex;
    const DWORD result = WaitForSingleObject(handle_, INFINITE);
    // An abandoned mutex, whose owner ended without releasing it, still passes to the waiter, so
    // it counts as success.
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED ? 0 : CSErrMutex;
}

int32_t CSMutex::Release()
{
    return handle_ != nullptr && ReleaseMutex(handle_) ? 0 : CSErrMutex;
}
