#pragma once
// What this process may do beyond a user's own rights: the capabilities it holds, and the ids
// its user namespace knows, for which those capabilities count.

namespace qx::print {

// Whether the process holds the capability (CAP_CHOWN and the like) in its effective set.
bool HasCapability(unsigned capability);

// Whether this process's user namespace knows the id (its map, "/proc/self/uid_map" or
// "gid_map", has it among the ids inside): one it does not know shows as the overflow id. A
// map that cannot be read is the first namespace's, which knows every id.
bool KnownId(const char* map, unsigned id);

// Whether the process runs in the system's first user namespace, whose capabilities reach
// what only the whole system's root may do (clear a file's attributes, among others).
bool InFirstUserNamespace();

} // namespace qx::print
