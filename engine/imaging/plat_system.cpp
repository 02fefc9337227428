#include "engine/imaging/plat_system.h"

#include "platform/win/cpu_features.h"

namespace {

#if defined(__x86_64__) || defined(__i386__)
constexpr bool kX86 = true;

// The x87 probe: initialise the unit, then its status word (preset to garbage) must read
// back with a zero low byte and its control word with the default exception masks.
bool ProbeX87()
{
    uint16_t status = 0x5A5A;
    uint16_t control = 0x5A5A;
    __asm__ volatile("fninit\n\tfnstsw %0\n\tfnstcw %1" : "=m"(status), "=m"(control));
    return (status & 0xFF) == 0 && (control & 0x103F) == 0x3F;
}
#else
constexpr bool kX86 = false;

bool ProbeX87()
{
    return false;
}
#endif

} // namespace

// The system here is of the NT family.
uint32_t GetOSPlatform()
{
    return kPlatWindowsNT;
}

uint32_t GetProcessorClass()
{
    if (!kX86)
        return kProcessorClassNotX86;
    return IsProcessorFeaturePresent(PF_MMX_INSTRUCTIONS_AVAILABLE) ? kProcessorClassMMX : 4;
}

int IsFPUPresent()
{
    return kX86 && ProbeX87() ? 1 : 0;
}

// Every x86 that runs this system is past the 486; the system reports whether the
// processor (and the operating system) run SSE.
int IsSSEAvailable()
{
    return kX86 && IsProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE) ? 1 : 0;
}
