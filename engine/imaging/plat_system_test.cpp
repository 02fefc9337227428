/*
 * Checks the processor queries with a forced empty feature set and with the detected one, then
 * checks that the stopwatch adds up two intervals and returns to zero on reset.
 */
#include "engine/imaging/plat_system.h"
#include "engine/imaging/stopwatch.h"

#include "platform/win/cpu_features.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(PlatSystem, ReportsTheNtFamilyAndTheProcessor)
{
    EXPECT_EQ(GetOSPlatform(), kPlatWindowsNT);
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_EQ(IsFPUPresent(), 1);
    // Without MMX the class falls back to 4. The FPU check above does not depend on this set, as
    // it runs the x87 instructions itself.
    qx::ForceCpuFeaturesForTests(qx::CpuFeatures{});
    EXPECT_EQ(GetProcessorClass(), 4u);
    EXPECT_EQ(IsSSEAvailable(), 0);
    qx::ForceCpuFeaturesForTests(std::nullopt);
    EXPECT_EQ(GetProcessorClass(), IsProcessorFeaturePresent(PF_MMX_INSTRUCTIONS_AVAILABLE) ? 5u : 4u);
#else
    EXPECT_EQ(GetProcessorClass(), kProcessorClassNotX86);
    EXPECT_EQ(IsSSEAvailable(), 0);
#endif
}

TEST(Stopwatch, SumsIntervalsInMicroseconds)
{
    Stopwatch watch;
    watch.Reset();
    EXPECT_EQ(watch.Elapsed(), 0);
    watch.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    watch.Stop();
    const int first = watch.Elapsed();
    // Only lower bounds are tested, because a sleep may last longer than asked.
    EXPECT_GE(first, 2900);
    watch.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    watch.Stop();
    EXPECT_GE(watch.Elapsed(), first + 1900);
    watch.Reset();
    EXPECT_EQ(watch.Elapsed(), 0);
}

} // namespace
