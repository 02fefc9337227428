#pragma once
// A file's POSIX ACL, as the system keeps it in extended attributes: copied from a file it
// takes the place of, or made as a folder's default ACL gives it to a new file, so that a
// file written whole under a temporary name ends as the shell's `>` would leave it.
#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace qx {

// An entry of an ACL: whom it names, and what it grants them (read 4, write 2, search 1).
struct AclEntry {
    enum class Names { Owner, User, OwningGroup, Group, Mask, Others };
    Names names = Names::Others;
    // The user or group, for Names::User and Names::Group.
    uint32_t id = 0;
    uint16_t permissions = 0;
};

// 0 with the entries of the file's access ACL where it has one beyond its mode bits; ENODATA
// where it has none, or its file system keeps none (its mode alone then speaks); else the
// error that kept it from being read. `file` is a descriptor, also one that only finds the
// file (O_PATH), which is then read where /proc shows it.
int ReadAccessAcl(int file, std::vector<AclEntry>& entries);

// Gives the file `to` the access ACL of the file `from`, or none where `from` has none beyond
// its mode bits (its mode alone then speaks); a `to` without one is left untouched. Both are
// descriptors open to read or write; `to` is this user's.
// False, errno set, where `from`'s ACL cannot be read or `to` cannot be given it: `to` may
// then still hold an ACL of its own.
bool CopyAccessAcl(int from, int to);

// What a new file got from its folder's default ACL.
enum class FolderDefault {
    // The access ACL, and the mode, a file made there with the mode gets.
    Given,
    // Nothing: the folder has no default ACL, or its file system keeps no ACLs.
    None,
    // Nothing: the folder has one that cannot be read (a folder this user may not list, with
    // /proc hidden), so what a file made there gets is not known.
    Unread,
    // Nothing: the system refused the ACL (errno set); the file is left as it was.
    Refused,
};

// Where the folder `folder` (a descriptor, also one that only finds it: O_PATH) has a default
// ACL, gives the file `file` the access ACL a file made there with `mode` gets from it (the
// creation mask unused, as the system does) and the mode that ACL implies.
FolderDefault GiveDefaultAcl(int folder, int file, mode_t mode);

// From now on this process is answered as a file system that refuses every change to an ACL
// (EPERM), to give one or to remove one, whether the file has one or not, answers it; the
// ACLs it holds read as ever. With false, as its file systems answer.
void ActAsAclRefusingFileSystemForTests(bool refusing);

} // namespace qx
