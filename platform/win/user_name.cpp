#include "platform/win/user_name.h"

#include <pwd.h>

#include <vector>

namespace qx {

std::string UserName(uid_t user)
{
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> scratch(16384);
    if (::getpwuid_r(user, &entry, scratch.data(), scratch.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    return "uid " + std::to_string(user);
}

} // namespace qx
