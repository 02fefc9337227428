/*
 * Puts the Win32 mutex calls on top of NamedMutex. Create and open obtain the object from
 * NamedMutex::ForName and insert a new handle for it in the handle table; a wait on that handle
 * goes to Acquire, and ReleaseMutex looks the handle up and calls Release. Ownership lives in the
 * shared NamedMutex, not in the handle, so a thread may wait through one handle and release
 * through another of the same name.
 */
#include "platform/sync/mutex.h"

#include "platform/sync/named_mutex.h"
#include "platform/win/last_error.h"
#include "platform/win/wide_string.h"

namespace {

// One handle of a mutex; the handles of one name share the process's NamedMutex.
class MutexHandle final : public qx::HandleObject {
public:
    static constexpr qx::HandleKind kKind = qx::HandleKind::Mutex;
    explicit MutexHandle(std::shared_ptr<qx::NamedMutex> mutex) : mutex_(std::move(mutex)) {}
    qx::HandleKind Kind() const override { return kKind; }
    DWORD Wait(DWORD timeoutMs) override { return mutex_->Acquire(timeoutMs); }
    qx::NamedMutex& Mutex() { return *mutex_; }

private:
    std::shared_ptr<qx::NamedMutex> mutex_;
};

HANDLE Register(std::shared_ptr<qx::NamedMutex> mutex)
{
    return qx::HandleTable::Instance().Insert(std::make_shared<MutexHandle>(std::move(mutex)));
}

} // namespace

extern "C" HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    return qx::CatchToLastError(HANDLE{}, [&]() -> HANDLE {
        bool existed = false;
        std::shared_ptr<qx::NamedMutex> mutex = qx::NamedMutex::ForName(qx::View(name), true, existed);
        // ForName has already set the last error on its null returns.
        if (!mutex)
            return nullptr;
        // Owned elsewhere means it exists elsewhere: the handle comes back not owned.
        if (initialOwner && !existed && mutex->Acquire(0) != WAIT_OBJECT_0)
            existed = true;
        HANDLE handle = Register(std::move(mutex));
        // Set last, so that nothing done by the steps above shows through; a caller tells a new
        // mutex from an existing one by this value alone.
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return handle;
    });
}

extern "C" HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name)
{
    return qx::CatchToLastError(HANDLE{}, [&]() -> HANDLE {
        // Refused here because ForName would answer an empty name with a fresh unnamed mutex.
        if (qx::View(name).empty()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        bool existed = false;
        // With create false a missing lock file is an error, not made.
        std::shared_ptr<qx::NamedMutex> mutex = qx::NamedMutex::ForName(name, false, existed);
        return mutex ? Register(std::move(mutex)) : nullptr;
    });
}

extern "C" BOOL ReleaseMutex(HANDLE handle)
{
    // The shared pointer keeps the handle object alive until the call returns, even if another
    // thread closes the handle meanwhile.
    const std::shared_ptr<MutexHandle> mutex = qx::HandleTable::Instance().Find<MutexHandle>(handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!mutex->Mutex().Release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
