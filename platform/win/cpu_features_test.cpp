/*
 * Checks that a limit can hide processor features but cannot add ones the host lacks. The host's
 * answers are recorded before any limit is set, and later expectations compare with them, so the
 * test does not depend on the machine.
 */
#include "platform/win/cpu_features.h"

#include <gtest/gtest.h>

namespace {

TEST(CpuFeatures, TestsCanHideFeaturesButNeverInventThem)
{
    const BOOL hostMmx = IsProcessorFeaturePresent(PF_MMX_INSTRUCTIONS_AVAILABLE);
    const BOOL hostSse = IsProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE);
    const BOOL hostSse2 = IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE);
    const BOOL hostAvx2 = IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE);
#if defined(__x86_64__)
    EXPECT_TRUE(hostMmx && hostSse && hostSse2);  // every x86-64 processor has them
#endif

    // A default CpuFeatures has every flag false, which hides even SSE2 on x86-64.
    qx::ForceCpuFeaturesForTests(qx::CpuFeatures{});
    EXPECT_FALSE(IsProcessorFeaturePresent(PF_MMX_INSTRUCTIONS_AVAILABLE));
    EXPECT_FALSE(IsProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE));
    EXPECT_FALSE(IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE));
    EXPECT_FALSE(IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE));

    // A true flag only lets the host's answer through: without AVX2 on the host, the result stays
    // FALSE.
    qx::ForceCpuFeaturesForTests(qx::CpuFeatures{.mmx = true, .sse = false, .sse2 = true, .avx2 = true});
    EXPECT_EQ(IsProcessorFeaturePresent(PF_MMX_INSTRUCTIONS_AVAILABLE), hostMmx);
    EXPECT_FALSE(IsProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE));
    EXPECT_EQ(IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE), hostSse2);
    EXPECT_EQ(IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE), hostAvx2);

    // The limit is process-wide, so it must be lifted before other tests run.
    qx::ForceCpuFeaturesForTests(std::nullopt);
    EXPECT_EQ(IsProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE), hostSse);
    EXPECT_FALSE(IsProcessorFeaturePresent(12345));
}

} // namespace
