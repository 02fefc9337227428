#pragma once
// A user as a person reads of one in a message.
#include <sys/types.h>

#include <string>

namespace qx {

// The user's name where the system knows one, else "uid N".
std::string UserName(uid_t user);

} // namespace qx
