/*
 * Finds the file creation mask by scanning the process's status text for its mask line.
 */
#include "platform/win/creation_mask.h"

#include <fstream>
#include <string>

namespace qx {

std::optional<mode_t> CreationMask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("Umask:"))
            continue;
        try {
            // The digits are octal: "0022" gives 022, which is 18.
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace qx
