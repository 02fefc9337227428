#pragma once
// Who besides this user and root may write in a folder, by any means the system grants it:
// its owner's, its group's and everyone's permissions, and the users and groups its ACL names.
#include <sys/stat.h>

namespace qx {

enum class OtherWriters {
    None,    // only this user and root
    Some,    // another user too
    Unknown, // its ACL could not be read: errno says why
};

// Who besides this user and root may write in the folder `folder` holds (a descriptor, also one
// that only finds it: O_PATH), whose status is `info`: another owner; its group, or a group its
// ACL names, that holds another user (a member the group database lists, or a user whose own
// group it is); another user its ACL names; everyone.
OtherWriters OtherWritersOf(int folder, const struct stat& info);

} // namespace qx
