#pragma once
// What a port's name ends at once its links are followed: a job is written to what a link
// names, never over the link, and never by a new file put in place of one that a reader of
// one of this process's descriptors holds open.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qx::spool {

// A link that another user put in a shared folder (sticky, and everyone may write it, as /tmp).
// The system follows such a link only for its owner or for the folder's owner, where it guards
// shared folders at all; links read here are judged by that rule whatever the machine's setting.
struct PlantedLink {
    std::filesystem::path link;
    uid_t owner = 0;
};

struct PortTarget {
    // The name the links end at: a file, a directory, a device, or a name not yet taken.
    std::filesystem::path path;
    // When the links end at one of this process's open descriptors (/dev/stdout, /dev/fd/N):
    // its number. `path` then names it in /proc.
    std::optional<int> descriptor;
    // Set when the links stop at a planted link, which is not followed.
    std::optional<PlantedLink> planted;
};

// Follows the links of an absolute port name; 0, or the error number of a link that cannot be
// read, of links that go round (ELOOP), or of a planted link (EACCES, `planted` naming it).
// Links in the folders on the way are the system's to follow.
int FollowPortLinks(const std::filesystem::path& port, PortTarget& target);

// Called in this process with each name FollowPortLinks is given, once the entry it ends at
// has been judged and before anything is opened by it: a test puts another entry in its place
// there, as another user could. Empty: nothing is called.
void SetPortJudgedHookForTests(std::function<void(const std::filesystem::path&)> hook);

// A user by name where the system knows one, else "uid N".
std::string UserName(uid_t user);

} // namespace qx::spool
