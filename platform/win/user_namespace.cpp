#include "platform/win/user_namespace.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace qx {
namespace {

struct Range {
    unsigned long long inside = 0;
    unsigned long long outside = 0;
    unsigned long long count = 0;
};

// The map's ranges; nothing where it cannot be read.
std::optional<std::vector<Range>> RangesOf(const char* map)
{
    std::ifstream lines(map);
    if (!lines)
        return std::nullopt;
    std::vector<Range> ranges;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        Range range;
        if (fields >> range.inside >> range.outside >> range.count)
            ranges.push_back(range);
    }
    return ranges;
}

// The first namespace maps every id to itself, in one range; a map that cannot be read is
// taken for its map.
bool FirstNamespaceMap(const std::optional<std::vector<Range>>& ranges)
{
    if (!ranges)
        return true;
    const std::vector<Range>& map = *ranges;
    return map.size() == 1 && map[0].inside == 0 && map[0].outside == 0 && map[0].count == 0xffffffffULL;
}

// The id every id the namespace cannot map shows as (65534 unless the system sets another).
unsigned long long OverflowId(const char* setting)
{
    std::ifstream value(setting);
    unsigned long long id = 65534;
    value >> id;
    return id;
}

// Whether the map's ranges hold the id among the ids inside. In a namespace of its own the
// overflow id is taken as not mapped, whatever the map holds: a rootless container's map holds
// it (its subordinate ids reach past it), and an owner shown as it may be anyone outside.
bool Mapped(const char* map, const char* overflow, unsigned id)
{
    const std::optional<std::vector<Range>> ranges = RangesOf(map);
    if (FirstNamespaceMap(ranges))
        return true;
    if (id == OverflowId(overflow))
        return false;
    for (const Range& range : *ranges)
        if (id >= range.inside && id - range.inside < range.count)
            return true;
    return false;
}

} // namespace

bool InFirstUserNamespace()
{
    return FirstNamespaceMap(RangesOf("/proc/self/uid_map"));
}

bool NamespaceMapsUser(uid_t user)
{
    return Mapped("/proc/self/uid_map", "/proc/sys/kernel/overflowuid", user);
}

bool NamespaceMapsGroup(gid_t group)
{
    return Mapped("/proc/self/gid_map", "/proc/sys/kernel/overflowgid", group);
}

} // namespace qx
