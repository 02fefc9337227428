#pragma once
// What a symbolic link names, read through a descriptor that holds the link itself.
#include <string>

namespace qx {

// The text of the link `link` holds (opened O_PATH | O_NOFOLLOW); 0, or the errno of the
// failure. Its size is no guide: the system's own links (/proc, /dev/fd) give 0 or 64 whatever
// they name.
int ReadLink(int link, std::string& named);

} // namespace qx
