/*
 * Writes the bytes to a fresh file and renames it over the target only once writing, syncing and
 * closing have all succeeded.
 */
#include "platform/win/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace qx {

bool ReplaceFileWhole(const std::filesystem::path& file, std::string_view bytes)
{
    // Beside the target, because a rename cannot cross file systems.
    std::string temporary = file.string() + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            break;
        // A write may take fewer bytes than asked, so the next starts where it stopped.
        written += static_cast<size_t>(n);
    }
    const bool synced = written == bytes.size() && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed || std::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace qx
