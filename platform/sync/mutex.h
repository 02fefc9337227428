#pragma once
// Named mutexes shared by every process of the machine root: the same name in one
// process is one object, and across processes a lock file under the root's "locks"
// directory is held with flock while the mutex is owned, so a process that dies lets
// go of it. A mutex is recursive for its owning thread.
//
// Creating a name that this process already has open, or asking for initial ownership
// while another process owns the mutex, gives a handle that is not owned and the last
// error ERROR_ALREADY_EXISTS. OpenMutexW finds a mutex that this process has open or
// whose lock file exists. A thread that ends while owning a mutex keeps it owned.
#include "platform/sync/wait.h"

inline constexpr DWORD SYNCHRONIZE = 0x00100000;
inline constexpr DWORD MUTEX_MODIFY_STATE = 0x0001;
inline constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;

extern "C" {
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
HANDLE OpenMutexW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
// Fails with ERROR_NOT_OWNER unless the calling thread owns the mutex.
BOOL ReleaseMutex(HANDLE mutex);
}
