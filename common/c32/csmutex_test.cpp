/*
 * Checks ownership of the named mutex within one thread, between threads and between processes.
 * The waiting tests hold the mutex, let some time pass, confirm that the other side has not got
 * in, then release it and confirm that it has.
 */
#include "common/c32/c32_test_support.h"
#include "common/c32/csmutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(CSMutexTest, TheOwnerMayTakeItAgain)
{
    CSMutex mutex(u"QELTAvp");
    ASSERT_EQ(mutex.Aquire(), 0);
    ASSERT_EQ(mutex.Aquire(), 0);
    EXPECT_EQ(mutex.Release(), 0);
    EXPECT_EQ(mutex.Release(), 0);
    // Two acquisitions allow two releases; the third finds the mutex no longer owned.
    EXPECT_LT(mutex.Release(), 0);
}

TEST(CSMutexTest, AnotherThreadWaitsUntilEveryAcquisitionIsReleased)
{
    CSMutex mutex(u"QELTAvpcap");
    // A second object with the same name must reach the same mutex, so the thread below competes
    // with `mutex`.
    CSMutex sameName(u"QELTAvpcap");
    ASSERT_EQ(mutex.Aquire(), 0);
    ASSERT_EQ(mutex.Aquire(), 0);
    std::atomic<bool> taken = false;
    std::atomic<int32_t> releaseWithoutOwning = 0;
    std::thread other([&] {
        releaseWithoutOwning = sameName.Release();
        if (sameName.Aquire() == 0) {
            taken = true;
            sameName.Release();
        }
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(taken);
    // One of two acquisitions is still held, so the other thread has to go on waiting.
    mutex.Release();
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(taken);
    mutex.Release();
    other.join();
    EXPECT_TRUE(taken);
    EXPECT_LT(releaseWithoutOwning, 0) << "a thread released a mutex it does not own";
}

TEST(CSMutexTest, AnotherProcessWaitsForTheOwner)
{
    const std::filesystem::path marker = c32test::ScratchPath("locked-by-child");
    CSMutex mutex(u"QELTAStartDoc");
    ASSERT_EQ(mutex.Aquire(), 0);
    auto child = std::async(std::launch::async,
                            [&] { return c32test::RunChild(u"lock QELTAStartDoc \"" + marker.u16string() + u"\""); });
    // The child should still be blocked after 300 ms, with its marker file not yet written.
    EXPECT_EQ(child.wait_for(300ms), std::future_status::timeout);
    EXPECT_FALSE(std::filesystem::exists(marker));
    mutex.Release();
    EXPECT_EQ(child.get(), 0);
    EXPECT_TRUE(std::filesystem::exists(marker));
}

} // namespace
