/*
 * Answers processor feature queries by combining what the host processor supports with an optional
 * limit set by tests. Each query detects the host again, then masks the result with the stored
 * limit under a mutex, so a limit can only take features away and shows from the next query on.
 */
#include "platform/win/cpu_features.h"

#include <mutex>

namespace {

std::mutex overrideMutex;
std::optional<qx::CpuFeatures> allowedFeatures;

qx::CpuFeatures HostFeatures()
{
#if defined(__x86_64__) || defined(__i386__)
    return {__builtin_cpu_supports("mmx") != 0, __builtin_cpu_supports("sse") != 0,
            __builtin_cpu_supports("sse2") != 0, __builtin_cpu_supports("avx2") != 0};
#else
    // On other architectures every flag keeps its false default, so all four queries answer FALSE.
    return {};
#endif
}

qx::CpuFeatures ReportedFeatures()
{
    const qx::CpuFeatures host = HostFeatures();
    std::lock_guard lock(overrideMutex);
    if (!allowedFeatures)
        return host;
    return {host.mmx && allowedFeatures->mmx, host.sse && allowedFeatures->sse, host.sse2 && allowedFeatures->sse2,
            host.avx2 && allowedFeatures->avx2};
}

} // namespace

namespace qx {

void ForceCpuFeaturesForTests(std::optional<CpuFeatures> allowed)
{
    std::lock_guard lock(overrideMutex);
    allowedFeatures = allowed;
}

} // namespace qx

extern "C" BOOL IsProcessorFeaturePresent(DWORD feature)
{
    const qx::CpuFeatures features = ReportedFeatures();
    switch (feature) {
    case PF_MMX_INSTRUCTIONS_AVAILABLE: return features.mmx ? TRUE : FALSE;
    case PF_XMMI_INSTRUCTIONS_AVAILABLE: return features.sse ? TRUE : FALSE;
    case PF_XMMI64_INSTRUCTIONS_AVAILABLE: return features.sse2 ? TRUE : FALSE;
    case PF_AVX2_INSTRUCTIONS_AVAILABLE: return features.avx2 ? TRUE : FALSE;
    // An unlisted feature number counts as absent, not as an error.
    default: return FALSE;
    }
}
