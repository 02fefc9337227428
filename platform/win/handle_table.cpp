/*
 * Keeps a process-wide map from opaque handle values to shared objects, guarded by one mutex.
 * Insert hands out a new value, Find shares the object, and Remove takes it out when its kind is
 * accepted. CloseHandle lets the two pseudo-handles through first, then removes the object and
 * runs its Close, whose result becomes its own.
 */
#include "platform/win/handle_table.h"

#include "platform/win/last_error.h"

namespace {

constexpr uintptr_t kHandleStep = 4;

HANDLE FromValue(uintptr_t value)
{
    return reinterpret_cast<HANDLE>(value);
}

uintptr_t ToValue(HANDLE handle)
{
    return reinterpret_cast<uintptr_t>(handle);
}

} // namespace

namespace qx {

bool IsKernelKind(HandleKind kind)
{
    return kind == HandleKind::Mutex || kind == HandleKind::Thread || kind == HandleKind::File ||
           kind == HandleKind::Event || kind == HandleKind::Token;
}

DWORD HandleObject::Wait(DWORD)
{
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

bool HandleObject::Close()
{
    return true;
}

HandleTable& HandleTable::Instance()
{
    // Never destroyed: modules' static destructors may still close handles at exit.
    static HandleTable* const table = new HandleTable;
    return *table;
}

HANDLE HandleTable::Insert(std::shared_ptr<HandleObject> object)
{
    std::lock_guard lock(mutex_);
    const uintptr_t value = next_;
    // The first handles are 0x1000, 0x1004 and 0x1008; the counter only grows, which keeps a
    // closed value from coming back.
    next_ += kHandleStep;
    objects_.emplace(value, std::move(object));
    return FromValue(value);
}

std::shared_ptr<HandleObject> HandleTable::Find(HANDLE handle) const
{
    std::lock_guard lock(mutex_);
    const auto it = objects_.find(ToValue(handle));
    // The caller gets a share of the object, so it outlives a close made by another thread
    // meanwhile.
    return it == objects_.end() ? nullptr : it->second;
}

std::shared_ptr<HandleObject> HandleTable::Remove(HANDLE handle, bool (*accepts)(HandleKind))
{
    std::lock_guard lock(mutex_);
    const auto it = objects_.find(ToValue(handle));
    // The kind is checked under the same lock as the erase, and a refused handle stays open in the
    // table.
    if (it == objects_.end() || !accepts(it->second->Kind()))
        return nullptr;
    std::shared_ptr<HandleObject> object = std::move(it->second);
    objects_.erase(it);
    return object;
}

HANDLE CurrentProcessPseudoHandle()
{
    return FromValue(static_cast<uintptr_t>(-1));
}

HANDLE CurrentThreadPseudoHandle()
{
    return FromValue(static_cast<uintptr_t>(-2));
}

} // namespace qx

extern "C" BOOL CloseHandle(HANDLE handle)
{
    if (handle == qx::CurrentProcessPseudoHandle() || handle == qx::CurrentThreadPseudoHandle())
        return TRUE;
    // Removing before closing means that only one of two racing calls gets the object. Close then
    // runs without the table's lock, so it may use the table itself.
    const std::shared_ptr<qx::HandleObject> object = qx::HandleTable::Instance().Remove(handle, qx::IsKernelKind);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return object->Close() ? TRUE : FALSE;
}
