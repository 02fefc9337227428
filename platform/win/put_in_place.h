#pragma once
// A file written under a temporary name put in place under its final name, on every file
// system: where a new file must replace none and a rename takes no flags (NFS, many FUSE
// mounts), the name is linked in where none is, then the temporary name removed.
#include <sys/types.h>

#include <string>

namespace qx {

// Gives the file `temporary` of the folder `at` (a descriptor for the *at calls) the name
// `final`, replacing a file of that name or, when not `replaces`, only where no file has it:
// 0, or the error number (EEXIST where a file has it).
int PutInPlace(int at, const std::string& temporary, const std::string& final, bool replaces);

// Opens a new file that has no name in the folder `folder`: the descriptor, or -1 with errno
// set (EOPNOTSUPP where the file system makes none).
int OpenNamelessFile(int folder, int flags, mode_t mode);

// From now on this process is answered as NFS and many FUSE mounts answer it: a rename that
// takes flags is refused (EINVAL), and no file is made without a name (EOPNOTSUPP); with false,
// as its file systems answer.
void ActAsFlaglessFileSystemForTests(bool flagless);

} // namespace qx
