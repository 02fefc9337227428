#pragma once
// Threads, thread and process identities, and priorities. Priorities are recorded only:
// the host's scheduling is never changed, and tests read back what was asked for.
#include "platform/sync/wait.h"

inline constexpr DWORD CREATE_SUSPENDED = 0x00000004;

inline constexpr DWORD IDLE_PRIORITY_CLASS = 0x00000040;
inline constexpr DWORD BELOW_NORMAL_PRIORITY_CLASS = 0x00004000;
inline constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
inline constexpr DWORD ABOVE_NORMAL_PRIORITY_CLASS = 0x00008000;
inline constexpr DWORD HIGH_PRIORITY_CLASS = 0x00000080;
inline constexpr DWORD REALTIME_PRIORITY_CLASS = 0x00000100;

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

extern "C" {
// The thread starts at once (CREATE_SUSPENDED is refused with ERROR_INVALID_PARAMETER);
// the stack size is the host's default. Waiting on the handle waits for the thread's end.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();

// Only the current process (its pseudo-handle) has a priority class here.
BOOL SetPriorityClass(HANDLE process, DWORD priorityClass);
DWORD GetPriorityClass(HANDLE process);
// A thread handle from CreateThread or the current thread's pseudo-handle.
BOOL SetThreadPriority(HANDLE thread, int priority);
}

namespace qx {

// The priority last set for a thread (THREAD_PRIORITY_NORMAL when never set).
int RecordedThreadPriority(DWORD threadId);

} // namespace qx
