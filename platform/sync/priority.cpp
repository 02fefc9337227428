// Priorities are recorded, never applied: the driver lowers the spooler's priority while
// it prints, which must not change how the host schedules the test or the print host.
#include "platform/sync/thread.h"

#include "platform/sync/thread_object.h"
#include "platform/win/last_error.h"

#include <atomic>
#include <map>
#include <mutex>

namespace {

std::atomic<DWORD> processPriorityClass = NORMAL_PRIORITY_CLASS;
// Both functions that touch threadPriorities hold this lock; the process-wide class above is
// atomic instead and needs none.
std::mutex threadPrioritiesMutex;
std::map<DWORD, int> threadPriorities;

// The classes are separate bit values, not a range, so each is matched exactly: 0x60, which is
// IDLE and NORMAL combined, is refused.
bool IsPriorityClass(DWORD value)
{
    switch (value) {
    case IDLE_PRIORITY_CLASS:
    case BELOW_NORMAL_PRIORITY_CLASS:
    case NORMAL_PRIORITY_CLASS:
    case ABOVE_NORMAL_PRIORITY_CLASS:
    case HIGH_PRIORITY_CLASS:
    case REALTIME_PRIORITY_CLASS: return true;
    default: return false;
    }
}

// Accepts -2 to 2 and the two outliers -15 and 15; a value in the gaps, such as 5 or -3, is
// refused.
bool IsThreadPriority(int value)
{
    return value == THREAD_PRIORITY_IDLE || value == THREAD_PRIORITY_TIME_CRITICAL ||
           (value >= THREAD_PRIORITY_LOWEST && value <= THREAD_PRIORITY_HIGHEST);
}

// The thread a handle stands for; 0 when it is no thread handle.
DWORD ThreadIdOf(HANDLE thread)
{
    // The pseudo-handle stands for whichever thread makes the call, so its id is worked out afresh
    // here.
    if (thread == GetCurrentThread())
        return GetCurrentThreadId();
    const auto object = qx::HandleTable::Instance().Find<qx::ThreadHandle>(thread);
    return object ? object->Id() : 0;
}

} // namespace

namespace qx {

int RecordedThreadPriority(DWORD threadId)
{
    std::lock_guard lock(threadPrioritiesMutex);
    // Uses find rather than operator[], so that asking about a thread adds no entry for it.
    const auto it = threadPriorities.find(threadId);
    return it == threadPriorities.end() ? THREAD_PRIORITY_NORMAL : it->second;
}

} // namespace qx

extern "C" BOOL SetPriorityClass(HANDLE process, DWORD priorityClass)
{
    if (process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!IsPriorityClass(priorityClass)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    processPriorityClass = priorityClass;
    return TRUE;
}

extern "C" DWORD GetPriorityClass(HANDLE process)
{
    if (process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        // 0 is none of the accepted priority classes, so a caller can tell this failure from a
        // real answer.
        return 0;
    }
    return processPriorityClass;
}

extern "C" BOOL SetThreadPriority(HANDLE thread, int priority)
{
    // The handle is checked before the priority, so a call with both wrong reports
    // ERROR_INVALID_HANDLE.
    const DWORD threadId = ThreadIdOf(thread);
    if (threadId == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!IsThreadPriority(priority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The first priority recorded for a thread allocates a map node, which can throw, so the write
    // runs inside CatchToLastError.
    return qx::CatchToLastError(FALSE, [&] {
        std::lock_guard lock(threadPrioritiesMutex);
        threadPriorities[threadId] = priority;
        return TRUE;
    });
}
