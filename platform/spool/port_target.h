#pragma once
// What a port's name ends at once its links are followed: a job is written to what a link
// names, never over the link, and never by a new file put in place of one that a reader of
// one of this process's descriptors holds open. The name is walked a part at a time from the
// root, each folder held open once judged, so that what is used is what was judged, whatever
// another user puts in place of a name meanwhile, and any name is reached however long. A place
// once judged is handed on to be written, never judged by its name again.
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/owned_descriptor.h"
#include "platform/win/types.h"

namespace qx::spool {

// A link that another user put in a shared folder (sticky, and everyone may write it, as /tmp).
// The system follows such a link only for its owner or for the folder's owner, where it guards
// shared folders at all; links read here are judged by that rule whatever the machine's setting.
struct PlantedLink {
    std::filesystem::path link;
    uid_t owner = 0;
};

// Whether the system's guard of shared folders keeps this process from the entry of the folder:
// in a folder that is sticky and that everyone may write, one neither this user's nor the
// folder owner's, or one whose owner this user namespace cannot map (it may be either only in
// name). Such a link is not followed, and such a FIFO not written by its name (root's write
// neither), where the system guards shared folders at all.
bool SharedFolderKeeps(const struct stat& entry, const struct stat& folder);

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

// Follows the links of a port name (from the working folder when it is relative); 0, or the error number of a name on the way that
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

// Whether the entry `entry` of the folder `folder` is as it was judged (`judged`; nothing: it
// was missing): the same file of the same kind, never a link put in its place unless
// `followLink` (an entry of this process's descriptor folder); or still missing.
bool EntryAsJudged(int folder, const std::string& entry, const std::optional<struct stat>& judged,
                   bool followLink = false);

// Whether the entry the name ended at is as it was judged, in its folder as held.
bool StillAsJudged(const PortTarget& target);

// Whether the folder the descriptor holds has been removed.
bool FolderRemoved(int folder);

// A copy of the target that holds its folder through a descriptor of its own.
PortTarget CopyOf(const PortTarget& target);

// Takes up the place the name `port` was judged at before, by the program that hands it on to
// be written there: 0 while it is as judged; ENOENT once its folder is removed; ESTALE once
// its entry is another file, a link or anything else, or was made where it was missing.
int TakeJudged(const std::filesystem::path& port, const PortTarget& target);

// Called in this process with each name FollowPortLinks is given, once the entry it ends at
// has been judged and before anything is opened by it, and with the name again as the place so
// judged is taken up (TakeJudged): a test puts another entry in its place there, as another
// user could. Empty: nothing is called.
void SetPortJudgedHookForTests(std::function<void(const std::filesystem::path&)> hook);

// Hands the spooler the place the name `port` was judged at by the program that prints, for the
// printer handle's next document whose output file is `port`: it is written there, never where
// the name leads by then, and refused (ERROR_FILE_INVALID, or ERROR_PATH_NOT_FOUND once its
// folder is removed) when the place is no longer as judged. One judgement holds for both.
void HandJudgedPort(HANDLE printer, const std::filesystem::path& port, PortTarget judged);

} // namespace qx::spool
