#include "platform/win/user_namespace.h"

#include <fstream>
#include <sstream>
#include <string>

namespace qx {
namespace {

// Whether the map's ranges hold the id among the ids inside.
bool Mapped(const char* map, unsigned id)
{
    std::ifstream ranges(map);
    if (!ranges)
        return true;
    for (std::string line; std::getline(ranges, line);) {
        std::istringstream range(line);
        unsigned long long inside = 0;
        unsigned long long outside = 0;
        unsigned long long count = 0;
        if (range >> inside >> outside >> count && id >= inside && id - inside < count)
            return true;
    }
    return false;
}

} // namespace

bool NamespaceMapsUser(uid_t user)
{
    return Mapped("/proc/self/uid_map", user);
}

bool NamespaceMapsGroup(gid_t group)
{
    return Mapped("/proc/self/gid_map", group);
}

} // namespace qx
