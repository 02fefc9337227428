// The job handle: its page bit, and a handle closed before any packet.
#include <gtest/gtest.h>

#include "ddi/ddi_job.h"
#include "ddi/winnt/spooler_entry.h"

namespace ddi {
namespace {

// Follows a handle that never receives a packet, so only its own state changes. The end of a page
// toggles the bit while the start leaves it set, which is why the second end clears it.
TEST(JobHandle, OpensWithItsStateAndTogglesThePageBit)
{
    HANDLE job = KVDrvSplStartDoc(reinterpret_cast<HANDLE>(0x55), 42, 1);
    ASSERT_NE(job, nullptr);
    auto* dc = static_cast<DeviceContext*>(job);
    const DDISpoolJobState* state = JobStateOf(dc);
    EXPECT_EQ(state->hPrinter, reinterpret_cast<HANDLE>(0x55));
    EXPECT_EQ(state->dwJobNumber, 42u);
    EXPECT_EQ(state->dwJobState, kJobCreated);
    EXPECT_EQ(dc->dwJobId, 42u);
    EXPECT_EQ(dc->dwSpoolerByName, 1u);
    // DrvSplEndDoc and DisableJob compare wSize with kDeviceContextSize, so 0 marks a context that
    // is not built yet.
    EXPECT_EQ(dc->wSize, 0);

    EXPECT_TRUE(DrvSplEndPage(job)) << "without a page start the bit is toggled on";
    EXPECT_EQ(state->dwJobState, kJobCreated | kJobPageOpen);
    EXPECT_TRUE(DrvSplStartPage(job));
    EXPECT_TRUE(DrvSplEndPage(job));
    EXPECT_EQ(state->dwJobState, kJobCreated);
    EXPECT_TRUE(DrvSplClose(job));
    EXPECT_FALSE(DrvSplStartPage(job)) << "a closed handle is refused";
}

TEST(JobHandle, NullAndForeignHandlesAreRefused)
{
    // A valid address that was never issued as a job handle, so a null check alone would not
    // refuse it.
    int foreign = 0;
    EXPECT_FALSE(DrvSplStartPage(nullptr));
    EXPECT_FALSE(DrvSplEndPage(&foreign));
    EXPECT_FALSE(DrvSplClose(&foreign));
    EXPECT_FALSE(DrvSplEndDoc(nullptr));
    EXPECT_FALSE(DrvSplAbort(&foreign));
    // DisableJob answers 1 for a handle it refuses, the same value as for a completed release.
    EXPECT_EQ(Disable(reinterpret_cast<DeviceContext*>(&foreign)), 1);
    HANDLE plain = DrvSplStartDoc(nullptr, 3);
    ASSERT_NE(plain, nullptr);
    // With 0 here DrvSplEndDoc does not ask the spooler whether the job is being deleted.
    EXPECT_EQ(static_cast<DeviceContext*>(plain)->dwSpoolerByName, 0u);
    EXPECT_TRUE(DrvSplClose(plain));
}

} // namespace
} // namespace ddi
