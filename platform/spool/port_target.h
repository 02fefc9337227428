#pragma once
// What a port's name ends at once its links are followed: a job is written to what a link
// names, never over the link, and never by a new file put in place of one that a reader of
// one of this process's descriptors holds open.
#include <filesystem>
#include <optional>

namespace qx::spool {

struct PortTarget {
    // The name the links end at: a file, a directory, a device, or a name not yet taken.
    std::filesystem::path path;
    // When the links end at one of this process's open descriptors (/dev/stdout, /dev/fd/N):
    // its number. `path` then names it in /proc.
    std::optional<int> descriptor;
};

// Follows the links of an absolute port name; 0, or the error number of a link that cannot be
// read or of links that go round (ELOOP).
int FollowPortLinks(const std::filesystem::path& port, PortTarget& target);

} // namespace qx::spool
