/*
 * Looks the uid up in the user database; a failed lookup, a missing entry and an empty name all
 * fall back to the number.
 */
#include "platform/win/user_name.h"

#include <pwd.h>

#include <vector>

namespace qx {

std::string UserInWords(uid_t user)
{
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> scratch(16384);
    if (::getpwuid_r(user, &entry, scratch.data(), scratch.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return "the user \"" + std::string(found->pw_name) + "\"";
    return "the user with uid " + std::to_string(user);
}

} // namespace qx
