#pragma once
// A user as a person reads of one in a message.
#include <sys/types.h>

#include <string>

namespace qx {

// The user as a sentence names one: the user "nobody", its name quoted so that it never reads
// as a word of the sentence; the user with uid 1234 where the system knows no name for it.
std::string UserInWords(uid_t user);

} // namespace qx
