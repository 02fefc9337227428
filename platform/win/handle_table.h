#pragma once
// The process's kernel-object handles. Each stand-in that hands out handles (mutexes,
// threads, files, events) derives its handle object from KernelObject and registers it
// here, so that CloseHandle and the waits are one function for every kind.
// Handle values are never reused, so a stale handle fails instead of reaching another object.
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

enum class HandleKind : uint16_t { Mutex, Thread, File, Event };

class KernelObject {
public:
    virtual ~KernelObject() = default;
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

    HANDLE Insert(std::shared_ptr<KernelObject> object);
    std::shared_ptr<KernelObject> Find(HANDLE handle) const;
    // The object when the handle is open and of T's kind (T::kKind).
    template <class T>
    std::shared_ptr<T> Find(HANDLE handle) const
    {
        std::shared_ptr<KernelObject> object = Find(handle);
        if (!object || object->Kind() != T::kKind)
            return nullptr;
        return std::static_pointer_cast<T>(std::move(object));
    }
    // Takes the handle out of the table; null when it was not open.
    std::shared_ptr<KernelObject> Remove(HANDLE handle);

private:
    HandleTable() = default;

    mutable std::mutex mutex_;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects_;
    // Steps by 4 from well above 0, far below the pseudo-handles (-1, -2).
    uintptr_t next_ = 0x1000;
};

// The pseudo-handles of the current process and thread: valid without being opened,
// never in the table, and closing them does nothing.
HANDLE CurrentProcessPseudoHandle();
HANDLE CurrentThreadPseudoHandle();

} // namespace qx
