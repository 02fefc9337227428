#pragma once
// The files this process keeps for a while only (a job file before its rename, the render
// buffer's swap files, page pictures before their rename), known by name from the moment
// they are made to the moment they are removed or renamed: a process ended by an interrupt
// removes them all, however its threads stood.
#include <fcntl.h>

#include <functional>
#include <string>
#include <vector>

namespace qx {

// Runs `make`, which creates a file and returns its path (empty when it made none), and
// keeps the path among this process's temporaries; returns it. A file made through the
// descriptor of its folder (`folder`, open until the file is ended) is removed through it,
// wherever the folder has gone meanwhile.
std::string MakeTemporary(const std::function<std::string()>& make, int folder = AT_FDCWD);

// Runs `end`, which removes the file or renames it into place, and forgets the path (a path
// never kept is no fault). A file whose name is still there once `end` has run could not be
// removed: it is noted as left, with the error `end` left in errno.
void EndTemporary(const std::string& path, const std::function<void()>& end);

// Keeps the temporary `path` from now on through `folder`, a descriptor of the folder it is in
// that stays open until the file is ended, in place of the one it was made through: a file
// kept past the writer that made it (a job made only to be copied out, read by another part).
void KeepTemporaryThrough(const std::string& path, int folder);

// Runs `end`, which removes the file only while its name is still the file's own, and forgets
// the path: a name another file has by then is that file's, left to it and not noted as left.
void ForgetTemporary(const std::string& path, const std::function<void()>& end);

// A file this process made for a while only and could not remove: its path, and the error
// number its removal failed with.
struct LeftTemporary {
    std::string path;
    int error = 0;
};

// Removes the file `name` of the folder `folder` (a descriptor, or AT_FDCWD with `name` a path),
// made and removed outside MakeTemporary and EndTemporary (a probe), and may be called while
// WithTemporariesHeld runs: 0 once the name is gone (removed by another too); else the error
// number, the file then noted as left.
int RemoveOrNoteLeft(int folder, const std::string& name);

// The files noted as left since the last call, which forgets them.
std::vector<LeftTemporary> TakeTemporariesLeft();

// Runs `act`, which makes a file and removes it again before it returns (a probe of what a
// folder takes, a temporary given a second name for a moment), while no interrupt removes this
// process's temporaries: an interrupt meanwhile waits until it is done, so no such file stays.
void WithTemporariesHeld(const std::function<void()>& act);

// Removes every temporary of this process. From then on none is made or ended: a thread
// that tries waits for ever, for the process is about to end.
void RemoveTemporariesForGood();

} // namespace qx
