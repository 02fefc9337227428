/*
 * Runs each new thread detached and follows it through a ThreadState shared by the thread and its
 * handle. The thread records its id, runs the start routine and then sets the finished flag,
 * notifying after each change. CreateThread returns only once the id is there, and waiting on the
 * handle waits for the flag. The ids are the kernel's own, from gettid and getpid.
 */
#include "platform/sync/thread.h"

#include "platform/sync/thread_object.h"
#include "platform/win/last_error.h"

#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

void RunThread(const std::shared_ptr<qx::ThreadState>& state, LPTHREAD_START_ROUTINE start, LPVOID parameter)
{
    {
        // The id has to be stored before the start routine runs: CreateThread is blocked on it,
        // and the routine may take arbitrarily long.
        std::lock_guard lock(state->mutex);
        state->id = GetCurrentThreadId();
    }
    state->changed.notify_all();
    start(parameter);
    {
        std::lock_guard lock(state->mutex);
        state->finished = true;
    }
    state->changed.notify_all();
}

} // namespace

namespace qx {

DWORD ThreadHandle::Wait(DWORD timeoutMs)
{
    std::unique_lock lock(state_->mutex);
    const auto finished = [this] { return state_->finished; };
    // INFINITE needs its own branch, since as a plain count of milliseconds it would run out after
    // about 49 days.
    if (timeoutMs == INFINITE) {
        state_->changed.wait(lock, finished);
        return WAIT_OBJECT_0;
    }
    return state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), finished) ? WAIT_OBJECT_0
                                                                                          : WAIT_TIMEOUT;
}

DWORD ThreadHandle::Id() const
{
    std::lock_guard lock(state_->mutex);
    return state_->id;
}

} // namespace qx

extern "C" HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                               DWORD creationFlags, LPDWORD threadId)
{
    if (!start || (creationFlags & CREATE_SUSPENDED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return qx::CatchToLastError(HANDLE{}, [&] {
        auto state = std::make_shared<qx::ThreadState>();
        // The thread gets its own copy of the shared pointer, so the state outlives a handle
        // closed while the thread still runs.
        std::thread(RunThread, state, start, parameter).detach();
        std::unique_lock lock(state->mutex);
        // The condition is tested before sleeping, so a thread that stored its id and notified
        // before this point is not missed.
        state->changed.wait(lock, [&] { return state->id != 0; });
        if (threadId)
            *threadId = state->id;
        lock.unlock();
        return qx::HandleTable::Instance().Insert(std::make_shared<qx::ThreadHandle>(state));
    });
}

extern "C" DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(::gettid());
}

extern "C" DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}

extern "C" HANDLE GetCurrentProcess()
{
    return qx::CurrentProcessPseudoHandle();
}

extern "C" HANDLE GetCurrentThread()
{
    return qx::CurrentThreadPseudoHandle();
}
