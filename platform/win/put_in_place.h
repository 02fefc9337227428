#pragma once
// A file written under a temporary name put in place under its final name, on every file
// system: where a new file must replace none and a rename takes no flags (NFS, many FUSE
// mounts), the name is linked in where none is, then the temporary name removed. A file system
// with neither (FUSE mounts without links) can put no new file in place safely.
#include <sys/types.h>

#include <cstddef>

#include <string>

namespace qx {

// Gives the file `temporary` of the folder `at` (a descriptor for the *at calls) the name
// `final`, replacing a file of that name or, when not `replaces`, only where no file has it:
// 0, or the error number (EEXIST where a file has it; EOPNOTSUPP, when not `replaces`, where
// the file system has neither a rename that keeps what is there nor links).
int PutInPlace(int at, const std::string& temporary, const std::string& final, bool replaces);

// Whether PutInPlace can give the file `temporary` of the folder `at` a name no file has,
// asked before anything is written to it: it is given a free name too, `pattern` with the six
// characters before its last `kept` ones chosen (a link, or else a rename that keeps what is
// there, and back), which is taken away again. 0; EEXIST where no free name was found;
// EOPNOTSUPP where the file system has neither; or the error number of the call that failed
// (the temporary then perhaps gone from its name). A name given that could not be taken away
// again is noted among the temporaries left (RemoveOrNoteLeft).
int ProbePutInPlace(int at, const std::string& temporary, const std::string& pattern, size_t kept);

// Opens a new file that has no name in the folder `folder`: the descriptor, or -1 with errno
// set (EOPNOTSUPP where the file system makes none).
int OpenNamelessFile(int folder, int flags, mode_t mode);

// From now on this process is answered, where `flagless`, as NFS and many FUSE mounts answer
// it: a rename that takes flags is refused (EINVAL), and no file is made without a name
// (EOPNOTSUPP); where `linkless`, as file systems without links (vfat, some FUSE mounts)
// answer it: a link is refused (EPERM). With false, as its file systems answer.
void ActAsFlaglessFileSystemForTests(bool flagless, bool linkless = false);

} // namespace qx
