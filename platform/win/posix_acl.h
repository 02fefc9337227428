#pragma once
// A file's POSIX ACL, as the system keeps it in extended attributes: copied from a file it
// takes the place of, or made as a folder's default ACL gives it to a new file, so that a
// file written whole under a temporary name ends as the shell's `>` would leave it.
#include <sys/types.h>

namespace qx {

// Gives the file `to` the access ACL of the file `from`, or none where `from` has none (its
// mode alone then speaks). Both are descriptors open to read or write; `to` is this user's.
void CopyAccessAcl(int from, int to);

// Where the folder `folder` has a default ACL, gives the file `file` the access ACL a file
// made there with `mode` gets from it (the creation mask unused, as the system does) and
// the mode that ACL implies: true. False, and the file left as it is, where the folder has none
// or it cannot be read.
bool GiveDefaultAcl(int folder, int file, mode_t mode);

} // namespace qx
