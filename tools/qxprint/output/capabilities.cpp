/*
 * Asks the kernel for the calling thread's capabilities and tests one effective bit; a failed call
 * counts as not holding it.
 */
#include "tools/qxprint/output/capabilities.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qx::print {

bool HasCapability(unsigned capability)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    // Capability 33 is bit 1 of word 1; the number must be below 64.
    return ::syscall(SYS_capget, &header, data) == 0 &&
           (data[capability / 32].effective & (1u << (capability % 32))) != 0;
}

} // namespace qx::print
