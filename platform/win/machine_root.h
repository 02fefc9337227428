#pragma once
// The machine root: one directory holding the store, spool, temporary and lock
// directories and the logs of this "machine". $QX_ROOT, by default
// ${XDG_STATE_HOME:-$HOME/.local/state}/qx (a relative $XDG_STATE_HOME taken as unset), the
// home taken from the password database when $HOME is not set; a user without a home gets a
// private directory for the process. Read on every call so tests can switch roots.
#include <filesystem>

namespace qx {

std::filesystem::path MachineRoot();

// Whether the root is the private directory made for this process (a user without a home):
// the next process makes another, and neither removes it.
bool MachineRootIsThisProcessOnly();

// A private subdirectory of the root: "store", "spool", "temp", "locks", "logs", or a folder
// below one of them ("spool/jobs"), whose every level is judged as the root's own. Every level
// below the environment's directory (the root's parent for $QX_ROOT) is created 0700 when
// missing; a link of this user's or root's in a folder no other user may write in is followed,
// and so is every link met in what it names, judged the same way. When a level is another
// user's than this one's or root's, or writable by others, or a link of another user's or in a
// folder others may write in, or leads through such a link or round a loop of links, the answer
// is a path under which nothing can be created, so that the caller's files fail rather than
// land there. The path answered led, once all was judged, to the directory judged.
std::filesystem::path MachineDirectory(const std::filesystem::path& below);

// Whether an answer of MachineDirectory is the path of a folder refused.
bool IsRefusedMachineDirectory(const std::filesystem::path& answer);

// Whether the root is there already, with every level of it below the environment's directory,
// and may be used. Makes nothing and reports nothing: for what needs the root only once a use
// of it has made it.
bool MachineRootIsMade();

} // namespace qx
