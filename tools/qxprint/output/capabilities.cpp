#include "tools/qxprint/output/capabilities.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace qx::print {

bool HasCapability(unsigned capability)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    return ::syscall(SYS_capget, &header, data) == 0 &&
           (data[capability / 32].effective & (1u << (capability % 32))) != 0;
}

bool InFirstUserNamespace()
{
    // The first namespace maps every id to itself, in one range.
    std::ifstream ranges("/proc/self/uid_map");
    if (!ranges)
        return true;
    unsigned long long inside = 0;
    unsigned long long outside = 0;
    unsigned long long count = 0;
    return ranges >> inside >> outside >> count && inside == 0 && outside == 0 && count == 0xffffffffULL;
}

} // namespace qx::print
