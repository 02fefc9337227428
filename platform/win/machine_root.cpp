#include "platform/win/machine_root.h"

#include <cstdlib>
#include <sys/stat.h>

namespace qx {

std::filesystem::path MachineRoot()
{
    if (const char* root = std::getenv("QX_ROOT"); root && *root)
        return root;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        return std::filesystem::path(state) / "qx";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "state" / "qx";
}

std::filesystem::path MachineDirectory(const char* name)
{
    std::filesystem::path dir = MachineRoot() / name;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        ::chmod(dir.c_str(), 0700);
    }
    return dir;
}

} // namespace qx
