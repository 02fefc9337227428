/*
 * Checks the mutex calls within one process: recursion, sharing by name, timeouts, exclusion, lock
 * file creation and failures. Ownership belongs to a thread, so a test that needs a rival runs the
 * call on a second thread, since a wait by the owner would simply succeed again. The named mutexes
 * have a different name in each test, which keeps one test's ownership out of the next. Lock files
 * land under the root given by QX_ROOT.
 */
#include "platform/sync/mutex.h"

#include "platform/sync/named_mutex.h"
#include "platform/sync/thread.h"
#include "platform/win/last_error.h"
#include "platform/win/machine_root.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs `body` on another thread and returns what it returned.
template <class Body>
auto OnOtherThread(Body body)
{
    // The join comes before the return, so the result is complete and the helper thread is gone
    // when the caller goes on. The body must return a value that can be default-initialised.
    decltype(body()) result{};
    std::thread([&] { result = body(); }).join();
    return result;
}

// A handle closed at the end of the scope.
struct Handle {
    HANDLE value;
    ~Handle()
    {
        if (value)
            CloseHandle(value);
    }
};

// Three waits bring the recursion to 3. The other thread tries before each release, at depths 3, 2
// and 1, and must time out each time; the fourth release finds no owner.
TEST(NamedMutex, OwnerTakesItRecursivelyAndMustReleaseAsOften)
{
    Handle mutex{CreateMutexW(nullptr, FALSE, u"QX.test.recursion")};
    ASSERT_NE(mutex.value, nullptr);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(WaitForSingleObject(mutex.value, 0), WAIT_OBJECT_0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex.value, 0); }), WAIT_TIMEOUT);
        EXPECT_TRUE(ReleaseMutex(mutex.value));
    }
    EXPECT_FALSE(ReleaseMutex(mutex.value));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_OWNER));
    // The helper releases on its own thread, as the test's thread could not do it for it.
    EXPECT_EQ(OnOtherThread([&] {
                  const DWORD result = WaitForSingleObject(mutex.value, 0);
                  ReleaseMutex(mutex.value);
                  return result;
              }),
              WAIT_OBJECT_0);
}

// Three handles of one name must act on one ownership: what the first takes, a wait through the
// third sees, and the second can give back.
TEST(NamedMutex, SameNameInOneProcessIsOneObject)
{
    Handle first{CreateMutexW(nullptr, TRUE, u"QX.test.shared")};
    ASSERT_NE(first.value, nullptr);
    // Read before the next call, which sets the last error anew.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    Handle second{CreateMutexW(nullptr, TRUE, u"QX.test.shared")};
    ASSERT_NE(second.value, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));  // and not owned a second time
    Handle opened{OpenMutexW(SYNCHRONIZE, FALSE, u"QX.test.shared")};
    ASSERT_NE(opened.value, nullptr);

    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(opened.value, 0); }), WAIT_TIMEOUT);
    // The handle is good but the thread is not the owner, so the release must fail and leave the
    // ownership as it was.
    EXPECT_FALSE(OnOtherThread([&] { return ReleaseMutex(second.value); }));
    EXPECT_TRUE(ReleaseMutex(second.value));  // the one ownership from the first create
    // The second create added no recursion, so the single release above has already freed the
    // mutex.
    EXPECT_FALSE(ReleaseMutex(first.value));
    EXPECT_EQ(OnOtherThread([&] {
                  const DWORD result = WaitForSingleObject(opened.value, 0);
                  ReleaseMutex(opened.value);
                  return result;
              }),
              WAIT_OBJECT_0);
}

TEST(NamedMutex, WaitGivesUpAfterItsTimeout)
{
    Handle mutex{CreateMutexW(nullptr, TRUE, u"QX.test.timeout")};
    // The clock starts before the helper thread does, so the measured time includes the whole
    // wait. Only the lower bound is checked, which a slow machine cannot break.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex.value, 60); }), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    EXPECT_TRUE(ReleaseMutex(mutex.value));
}

// Four threads add 1 two hundred times each, so 800 is reached only if no increment is lost.
TEST(NamedMutex, ThreadsTakeTurns)
{
    Handle mutex{CreateMutexW(nullptr, FALSE, u"QX.test.turns")};
    int counter = 0;
    // Atomic because it is counted up by threads that did not get the mutex; the plain counter
    // relies on the mutex alone.
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (WaitForSingleObject(mutex.value, INFINITE) != WAIT_OBJECT_0) {
                    ++failures;
                    continue;
                }
                // Read, yield and write are kept apart on purpose: two threads inside at once
                // would read the same value and one increment would vanish.
                const int seen = counter;
                std::this_thread::yield();
                counter = seen + 1;
                ReleaseMutex(mutex.value);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(counter, 800);
}

TEST(NamedMutex, UnnamedMutexWorksWithoutALockFile)
{
    // A null name reads as empty, which gives a private object with no registry entry; threads can
    // still share it through the handle.
    Handle mutex{CreateMutexW(nullptr, TRUE, nullptr)};
    ASSERT_NE(mutex.value, nullptr);
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex.value, 0); }), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex.value));
}

// A mutex made while the machine root is not there yet (as the modules a program loads make
// theirs) makes no root: its lock file is made, root and all, once the mutex is first taken.
TEST(NamedMutex, AMutexMadeBeforeTheRootIsThereMakesItOnlyWhenTaken)
{
    // Needs QX_ROOT to be set, as its value is the base of the new root and is put back
    // afterwards.
    const std::string given = std::getenv("QX_ROOT");
    const std::filesystem::path root = std::filesystem::path(given) / "not-yet";
    // A destructor restores the variable even when a failed ASSERT leaves the test early. It
    // refers to the string above, which therefore has to be declared first.
    struct Restore {
        const std::string& given;
        ~Restore() { setenv("QX_ROOT", given.c_str(), 1); }
    } restore{given};
    setenv("QX_ROOT", root.c_str(), 1);
    Handle mutex{CreateMutexW(nullptr, FALSE, u"QX.test.later")};
    ASSERT_NE(mutex.value, nullptr);
    EXPECT_FALSE(std::filesystem::exists(root));
    // Even a wait with no timeout has to make the directory and the file before it can lock.
    EXPECT_EQ(WaitForSingleObject(mutex.value, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(std::filesystem::exists(root / "locks" / qx::LockFileName(u"QX.test.later")));
    EXPECT_TRUE(ReleaseMutex(mutex.value));
}

TEST(NamedMutex, BadNamesAndHandlesFail)
{
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"QX.test.never.created"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    // Each slash becomes five characters, so the file name would need 6 + 500 = 506, above the
    // limit of 255.
    const std::u16string tooLong(100, u'/');
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, tooLong.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));

    Handle mutex{CreateMutexW(nullptr, FALSE, u"QX.test.closed")};
    HANDLE stale = mutex.value;
    CloseHandle(stale);
    // Cleared so that the destructor does not close the same handle a second time.
    mutex.value = nullptr;
    EXPECT_EQ(WaitForSingleObject(stale, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ReleaseMutex(stale));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(LockFileName, NoNameLeavesTheLockDirectoryOrSharesAFile)
{
    // A plain letter or digit stays; any other UTF-16 unit becomes "_" and four hex digits, so the
    // emoji gives two groups, one per surrogate. Escaping "_" keeps "a/" (a_002f) and "a_002f"
    // (a_005f002f) apart.
    const struct {
        std::u16string name;
        std::string file;
    } cases[] = {
        {u"QELTAStartDoc", "mutex-QELTAStartDoc"},
        {u"..", "mutex-_002e_002e"},
        {u"../../etc/passwd", "mutex-_002e_002e_002f_002e_002e_002fetc_002fpasswd"},
        {u"Global\\vp", "mutex-Global_005cvp"},
        {u"a_002f", "mutex-a_005f002f"},  // the escape character is escaped too
        {u"\u00e9\U0001F600", "mutex-_00e9_d83d_de00"},
        {std::u16string(u"a\0b", 3), "mutex-a_0000b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qx::LockFileName(c.name), c.file);

    // Nothing waits on this mutex: with the root in place, the create call itself makes the file.
    Handle mutex{CreateMutexW(nullptr, FALSE, u"../escape")};
    ASSERT_NE(mutex.value, nullptr);
    EXPECT_TRUE(std::filesystem::exists(qx::MachineDirectory("locks") / "mutex-_002e_002e_002fescape"));
}

} // namespace
