#pragma once
// The process's handles. Each stand-in that hands out handles derives its handle object
// from HandleObject and registers it here: the kernel objects (mutexes, threads, files,
// events), which CloseHandle closes and the waits wait on, and the registry keys, printers
// and event sources, which only their own close call (RegCloseKey, ClosePrinter,
// DeregisterEventSource) closes. Handle values are never reused, so a stale handle fails
// instead of reaching another object; a handle of another kind is not found.
#include "platform/win/types.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
inline constexpr DWORD WAIT_ABANDONED = 0x00000080;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

extern "C" BOOL CloseHandle(HANDLE handle);

namespace qx {

enum class HandleKind : uint16_t { Mutex, Thread, File, Event, RegistryKey, Printer, EventSource, Token };

// Whether CloseHandle closes handles of this kind.
bool IsKernelKind(HandleKind kind);

class HandleObject {
public:
    virtual ~HandleObject() = default;
    virtual HandleKind Kind() const = 0;
    // WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED (with the last error set). Objects that
    // cannot be waited on keep this default, which fails with ERROR_INVALID_HANDLE.
    virtual DWORD Wait(DWORD timeoutMs);
    // Runs once when the handle is closed; false makes CloseHandle fail (with the last
    // error set), though the handle is gone either way.
    virtual bool Close();
};

class HandleTable {
public:
    static HandleTable& Instance();

    HANDLE Insert(std::shared_ptr<HandleObject> object);
    std::shared_ptr<HandleObject> Find(HANDLE handle) const;
    // The object when the handle is open and of T's kind (T::kKind).
    template <class T>
    std::shared_ptr<T> Find(HANDLE handle) const
    {
        std::shared_ptr<HandleObject> object = Find(handle);
        if (!object || object->Kind() != T::kKind)
            return nullptr;
        return std::static_pointer_cast<T>(std::move(object));
    }
    // Takes the handle out of the table when it is open and `accepts` its kind; null otherwise.
    std::shared_ptr<HandleObject> Remove(HANDLE handle, bool (*accepts)(HandleKind));
    template <class T>
    std::shared_ptr<T> Remove(HANDLE handle)
    {
        return std::static_pointer_cast<T>(Remove(handle, [](HandleKind kind) { return kind == T::kKind; }));
    }

private:
    HandleTable() = default;

    mutable std::mutex mutex_;
    std::unordered_map<uintptr_t, std::shared_ptr<HandleObject>> objects_;
    // Steps by 4 from well above 0, far below the pseudo-handles (-1, -2).
    uintptr_t next_ = 0x1000;
};

// The pseudo-handles of the current process and thread: valid without being opened,
// never in the table, and closing them does nothing.
HANDLE CurrentProcessPseudoHandle();
HANDLE CurrentThreadPseudoHandle();

} // namespace qx
