#include "tools/qxprint/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qx::print {

void KeepStandardDescriptorsTaken()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open takes the lowest free number: this one.
        if (::open("/dev/null", O_RDONLY) != fd)
            _exit(1);
    }
}

bool StandardOutputWritable()
{
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

} // namespace qx::print
