/*
 * Tries the environment, then the password database, and falls back to the effective user id in
 * decimal, so a failed lookup still gives a name.
 */
#include "platform/store/user.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "platform/win/code_page.h"

namespace qx::store {

std::u16string CurrentUserName()
{
    // An empty $USER counts as unset.
    if (const char* user = std::getenv("USER"); user && *user)
        return qx::Utf8ToUtf16(user);
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return qx::Utf8ToUtf16(found->pw_name);
    return qx::Utf8ToUtf16(std::to_string(geteuid()));
}

} // namespace qx::store
