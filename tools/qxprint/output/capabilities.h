#pragma once
// What this process may do beyond a user's own rights: the capabilities it holds.

namespace qx::print {

// Whether the process holds the capability (CAP_CHOWN and the like) in its effective set.
bool HasCapability(unsigned capability);

} // namespace qx::print
