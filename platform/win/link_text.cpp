/*
 * Reads a link's target through its descriptor, leaving `named` untouched on failure.
 */
#include "platform/win/link_text.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace qx {

int ReadLink(int link, std::string& named)
{
    std::vector<char> text(PATH_MAX + 1);
    const ssize_t length = ::readlinkat(link, "", text.data(), text.size());
    if (length < 0)
        return errno;
    // A completely filled buffer may hold a cut text, so it counts as too long.
    if (static_cast<size_t>(length) >= text.size())
        return ENAMETOOLONG;
    named.assign(text.data(), static_cast<size_t>(length));
    return 0;
}

} // namespace qx
