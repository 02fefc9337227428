#pragma once
// What a port's name ends at once its links are followed: a job is written to what a link
// names, never over the link, and never by a new file put in place of one that a reader of
// one of this process's descriptors holds open. The name is walked a part at a time from the
// root, each folder held open once judged, so that what is used is what was judged, whatever
// another user puts in place of a name meanwhile.
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/owned_descriptor.h"

namespace qx::spool {

// A link that another user put in a shared folder (sticky, and everyone may write it, as /tmp).
// The system follows such a link only for its owner or for the folder's owner, where it guards
// shared folders at all; links read here are judged by that rule whatever the machine's setting.
struct PlantedLink {
    std::filesystem::path link;
    uid_t owner = 0;
};

struct PortTarget {
    // The name the links end at: a file, a directory, a device, or a name not yet taken. A link
    // at the name's end gives way to what it names; links on the way stay as named.
    std::filesystem::path path;
    // When the links end at one of this process's open descriptors (/dev/stdout, /dev/fd/N):
    // its number. `path` then names it in /proc.
    std::optional<int> descriptor;
    // Set when the links stop at a planted link, which is not followed.
    std::optional<PlantedLink> planted;
    // The last folder the walk reached, held since: the one `entry` is in. Open to be read
    // where it may be, else only to be found. None where the name ends in a slash and its
    // last entry is no folder.
    OwnedDescriptor folder;
    // The entry of `folder` the name ends at, or the first on its way that is missing.
    std::string entry;
    // What `entry` was when judged; nothing when it is missing.
    std::optional<struct stat> judged;
    // The names on the way after a missing entry, to the name's end.
    std::vector<std::string> beyond;

    // The folder the name's last entry is in, held as judged; -1 when that folder is missing.
    int HeldFolder() const { return beyond.empty() ? folder.Get() : -1; }
};

// Follows the links of an absolute port name; 0, or the error number of a name on the way that
// cannot be read or is no folder, of links that go round (ELOOP), or of a planted link on the
// way or at the end (EACCES, `planted` naming it).
int FollowPortLinks(const std::filesystem::path& port, PortTarget& target);

// Opens the entry the name ended at, with `flags`, through the folder it was judged in and
// never through a link put in its place since: the descriptor, or -1 with errno set, ESTALE
// when what it opens is not what was judged (another file, a link).
int OpenJudged(const PortTarget& target, int flags);

// The folder the name ended at, opened as OpenJudged opens it: to be read where it may be,
// else only to be found.
int OpenJudgedFolder(const PortTarget& target);

// `opened`, a descriptor of the entry the name ended at, when it is the entry as judged; else
// it is closed and -1 returned with errno ESTALE. A failed open (-1) is passed on, its errno
// ESTALE where a link now stands in the entry's place.
int AsJudged(const PortTarget& target, int opened);

// Called in this process with each name FollowPortLinks is given, once the entry it ends at
// has been judged and before anything is opened by it: a test puts another entry in its place
// there, as another user could. Empty: nothing is called.
void SetPortJudgedHookForTests(std::function<void(const std::filesystem::path&)> hook);

// A user by name where the system knows one, else "uid N".
std::string UserName(uid_t user);

} // namespace qx::spool
