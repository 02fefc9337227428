#include "platform/store/user.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "platform/store/text.h"

namespace qx::store {

std::u16string CurrentUserName()
{
    if (const char* user = std::getenv("USER"); user && *user)
        return FromUtf8(user);
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return FromUtf8(found->pw_name);
    return FromUtf8(std::to_string(geteuid()));
}

} // namespace qx::store
