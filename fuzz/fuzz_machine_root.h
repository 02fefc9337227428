#pragma once
// A machine root of the fuzz target's own, made once at start (the store is written on every
// failure logged) and removed at exit.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace qx::fuzz {

inline void UseOwnMachineRoot(const char* name)
{
    static std::string root;
    root = std::string("/dev/shm/") + name + "-XXXXXX";
    if (mkdtemp(root.data()) == nullptr || setenv("QX_ROOT", root.c_str(), 1) != 0)
        std::abort();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    });
}

} // namespace qx::fuzz
