#pragma once
// What this process's user namespace knows of the ids a file shows.
#include <sys/types.h>

namespace qx {

// Whether the process runs in the system's first user namespace, whose capabilities reach
// what only the whole system's root may do (clear a file's attributes, among others).
bool InFirstUserNamespace();

// Whether this process's user namespace maps the user (its /proc/self/uid_map has it among the
// ids inside): one it does not map shows as the overflow user, whoever it is outside, and so
// the overflow user itself is taken as not mapped in any namespace but the first, whatever the
// map holds. A map that cannot be read is the first namespace's, which maps every id.
bool NamespaceMapsUser(uid_t user);

// The same of a group, by /proc/self/gid_map and the overflow group.
bool NamespaceMapsGroup(gid_t group);

} // namespace qx
