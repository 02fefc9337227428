// Linked into each program: descriptors 0 to 2 that are closed when it starts are opened on
// /dev/null, read-only, before anything else opens a file. A file opened later (a lock, a
// job) never takes one of their numbers and so never receives what is meant for a stream,
// and a write to a closed stream still fails.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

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

// Run before the initialisers of every library, some of which open files (a module loaded
// with its lock).
[[gnu::used, gnu::section(".preinit_array")]] void (*const keepStandardDescriptorsTaken)() =
    KeepStandardDescriptorsTaken;

} // namespace
