#pragma once
// Processor features as the system reports them, from the host processor. Tests can
// hide features so that the scalar twin of a SIMD path runs; they can never claim a
// feature the processor lacks.
#include "platform/win/types.h"

#include <optional>

inline constexpr DWORD PF_MMX_INSTRUCTIONS_AVAILABLE = 3;
inline constexpr DWORD PF_XMMI_INSTRUCTIONS_AVAILABLE = 6;
inline constexpr DWORD PF_XMMI64_INSTRUCTIONS_AVAILABLE = 10;
inline constexpr DWORD PF_AVX2_INSTRUCTIONS_AVAILABLE = 40;

extern "C" BOOL IsProcessorFeaturePresent(DWORD feature);

namespace qx {

struct CpuFeatures {
    bool mmx = false;
    bool sse = false;
    bool sse2 = false;
    bool avx2 = false;
};

// Reports at most the given features (each also needs the host's support);
// std::nullopt returns to the host's features.
void ForceCpuFeaturesForTests(std::optional<CpuFeatures> allowed);

} // namespace qx
