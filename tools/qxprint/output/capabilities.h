#pragma once
// What this process may do beyond a user's own rights: the capabilities it holds, and whether
// they reach as far as the whole system's root.

namespace qx::print {

// Whether the process holds the capability (CAP_CHOWN and the like) in its effective set.
bool HasCapability(unsigned capability);

// Whether the process runs in the system's first user namespace, whose capabilities reach
// what only the whole system's root may do (clear a file's attributes, among others).
bool InFirstUserNamespace();

} // namespace qx::print
