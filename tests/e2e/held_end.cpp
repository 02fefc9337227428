// Preloaded into the print host by a test: a process ending on an interrupt (SIGINT, SIGTERM)
// raises the signal only once another of its threads has gone on to the swap files after the
// temporaries were removed, as a loaded machine may let it: it named a swap file (and stays
// there, so that the end finds the file as it was made), or it waits for a lock the ending
// thread holds (the temporaries', which an ending never gives back), or it waits for good
// (pause). Should none go on within the tests' limit for a moment, the process says so and ends
// with status 125, so that its test fails naming the moment rather than waiting for good.
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>

#include "tests/e2e/host_process.h"
#include "tests/e2e/interposed_opens.h"

namespace {

using qx::e2e::interposed::Next;

constexpr int kHeldMost = 16;
constexpr int kThreadsMost = 256;

// The locks this thread holds, as far as it took them through the calls below.
thread_local pthread_mutex_t* held[kHeldMost];
thread_local int heldCount = 0;

// The lock each thread waits for, by the slot it was given.
std::atomic<pthread_mutex_t*> waiting[kThreadsMost];
std::atomic<int> slotsGiven{0};
thread_local int slot = -1;

// The locks the ending thread holds as it raises its signal; set once it has.
pthread_mutex_t* endingHolds[kHeldMost];
int endingHoldsCount = 0;
std::atomic<bool> ending{false};
std::atomic<bool> wentOn{false};
// Counted up at each thing the ending thread waits for; it sleeps on the count.
std::atomic<int> news{0};

void Tell()
{
    news.fetch_add(1);
    ::syscall(SYS_futex, &news, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

bool HeldByEnding(const pthread_mutex_t* lock)
{
    for (int i = 0; i < endingHoldsCount; ++i)
        if (endingHolds[i] == lock)
            return true;
    return false;
}

bool AnotherWentOn()
{
    if (wentOn.load())
        return true;
    for (const std::atomic<pthread_mutex_t*>& lock : waiting)
        if (const pthread_mutex_t* waited = lock.load(); waited != nullptr && HeldByEnding(waited))
            return true;
    return false;
}

void Taken(pthread_mutex_t* lock)
{
    if (heldCount < kHeldMost)
        held[heldCount++] = lock;
}

void GoneOn()
{
    if (ending.load()) {
        wentOn.store(true);
        Tell();
    }
}

// Sleeps on the count until it moves from `seen` or the deadline comes: false at the deadline.
bool AwaitNews(int seen, const timespec& deadline)
{
    return ::syscall(SYS_futex, &news, FUTEX_WAIT_BITSET_PRIVATE, seen, &deadline, nullptr, FUTEX_BITSET_MATCH_ANY) ==
               0 ||
           errno != ETIMEDOUT;
}

[[noreturn]] void NoneWentOn()
{
    static constexpr char kSaid[] = "held end: no other thread of the job went on after the interrupt within the "
                                    "tests' limit for a moment\n";
    ::syscall(SYS_write, STDERR_FILENO, kSaid, sizeof kSaid - 1);
    ::_exit(125);
}

[[noreturn]] void StayForGood()
{
    static int never = 0;
    for (;;)
        ::syscall(SYS_futex, &never, FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
}

void AfterOpening(int fd, int flags, const char* path)
{
    const size_t length = path != nullptr ? std::strlen(path) : 0;
    if (fd >= 0 && (flags & O_CREAT) != 0 && length >= 4 && std::strcmp(path + length - 4, ".TMP") == 0 &&
        ending.load()) {
        GoneOn();
        StayForGood();
    }
}

} // namespace

extern "C" {

int pthread_mutex_trylock(pthread_mutex_t* lock)
{
    static const auto next = Next<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
    const int result = next(lock);
    if (result == 0)
        Taken(lock);
    return result;
}

int pthread_mutex_lock(pthread_mutex_t* lock)
{
    static const auto next = Next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    static const auto tryNext = Next<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
    int result = tryNext(lock);
    if (result == EBUSY) {
        if (slot < 0)
            slot = slotsGiven.fetch_add(1);
        if (slot < kThreadsMost)
            waiting[slot].store(lock);
        if (ending.load() && HeldByEnding(lock))
            Tell();
        result = next(lock);
        if (slot < kThreadsMost)
            waiting[slot].store(nullptr);
    }
    if (result == 0)
        Taken(lock);
    return result;
}

int pthread_mutex_unlock(pthread_mutex_t* lock)
{
    static const auto next = Next<int (*)(pthread_mutex_t*)>("pthread_mutex_unlock");
    for (int i = heldCount - 1; i >= 0; --i)
        if (held[i] == lock) {
            held[i] = held[--heldCount];
            break;
        }
    return next(lock);
}

int pause()
{
    static const auto next = Next<int (*)()>("pause");
    GoneOn();
    return next();
}

int raise(int signal)
{
    static const auto next = Next<int (*)(int)>("raise");
    if (signal == SIGINT || signal == SIGTERM) {
        for (int i = 0; i < heldCount; ++i)
            endingHolds[i] = held[i];
        endingHoldsCount = heldCount;
        ending.store(true);
        timespec deadline{};
        ::clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += qx::e2e::kMomentLimit.count();
        for (int seen = news.load(); !AnotherWentOn(); seen = news.load())
            if (!AwaitNews(seen, deadline))
                NoneWentOn();
    }
    return next(signal);
}

} // extern "C"

QX_INTERPOSE_OPENS
