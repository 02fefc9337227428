/*
 * Exercises thread creation, waiting and recorded priorities with real threads. The workers run
 * RunJob, which notes the ids it sees and then blocks on a semaphore, so the test decides when a
 * thread may end. The Job lives on the test's stack, so a test that started a thread has to
 * release the semaphore and wait for the thread before it returns.
 */
#include "platform/sync/thread.h"

#include "platform/sync/mutex.h"
#include "platform/win/last_error.h"

#include <gtest/gtest.h>

#include <semaphore>
#include <sys/resource.h>

namespace {

struct Job {
    // Starts at 0, so the worker blocks in acquire until the test calls release.
    std::binary_semaphore mayFinish{0};
    DWORD seenThreadId = 0;
    DWORD seenProcessId = 0;
};

DWORD RunJob(LPVOID parameter)
{
    auto* job = static_cast<Job*>(parameter);
    // These plain fields need no lock: the test reads them only after its wait has seen the thread
    // finish, under the mutex both sides share.
    job->seenThreadId = GetCurrentThreadId();
    job->seenProcessId = GetCurrentProcessId();
    job->mayFinish.acquire();
    return 0;
}

TEST(Threads, WaitingOnAThreadWaitsForItsEnd)
{
    Job job;
    DWORD threadId = 0;
    HANDLE thread = CreateThread(nullptr, 0, RunJob, &job, 0, &threadId);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(threadId, 0u);
    EXPECT_NE(threadId, GetCurrentThreadId());
    // The worker cannot end yet, so the 20 ms must run out however fast or slow the host is.
    EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
    job.mayFinish.release();
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    // The finished flag is never cleared, so a second wait succeeds at once, even with a timeout
    // of 0.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    EXPECT_EQ(job.seenThreadId, threadId);
    EXPECT_EQ(job.seenProcessId, GetCurrentProcessId());
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(Threads, RefusesWhatItCannotDo)
{
    Job job;
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, &job, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreateThread(nullptr, 0, RunJob, &job, CREATE_SUSPENDED, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(WaitForSingleObject(GetCurrentProcess(), 0), WAIT_FAILED);
}

TEST(Priorities, AreRecordedAndNeverApplied)
{
    errno = 0;
    const int niceBefore = getpriority(PRIO_PROCESS, 0);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), NORMAL_PRIORITY_CLASS);
    EXPECT_TRUE(SetPriorityClass(GetCurrentProcess(), IDLE_PRIORITY_CLASS));
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), IDLE_PRIORITY_CLASS);
    // The host's nice value is unchanged although the recorded class is now IDLE_PRIORITY_CLASS.
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), niceBefore);
    EXPECT_FALSE(SetPriorityClass(GetCurrentProcess(), 0x12345));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS));

    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST));
    EXPECT_EQ(qx::RecordedThreadPriority(GetCurrentThreadId()), THREAD_PRIORITY_LOWEST);
    // 5 lies in the gap between THREAD_PRIORITY_HIGHEST (2) and THREAD_PRIORITY_TIME_CRITICAL
    // (15).
    EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 5));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    Job job;
    DWORD threadId = 0;
    HANDLE thread = CreateThread(nullptr, 0, RunJob, &job, 0, &threadId);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(qx::RecordedThreadPriority(threadId), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(qx::RecordedThreadPriority(threadId), THREAD_PRIORITY_HIGHEST);
    job.mayFinish.release();
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);

    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    // The priority is a valid one and the handle is open but of another kind, so the refusal can
    // only come from the handle check.
    EXPECT_FALSE(SetThreadPriority(mutex, THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(SetPriorityClass(mutex, NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(mutex);
    // The records belong to the whole process, so they are put back for tests that run later.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
}

} // namespace
