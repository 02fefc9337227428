// Linked into each program: the descriptors open when it starts are noted, and then those of
// 0 to 2 that are closed are opened on /dev/null, read-only, before anything else opens a
// file. A file opened later (a lock, a job) never takes one of their numbers and so never
// receives what is meant for a stream, and a write to a closed stream still fails.
#include "platform/win/standard_descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace {

// Kept in memory of the C library's alone: this runs before the C++ library's initialisers.
// Constant-initialised, so no initialiser of this file's undoes what was noted.
int* openAtStart = nullptr;
size_t openAtStartCount = 0;

void Note(int descriptor, size_t& room)
{
    if (openAtStartCount == room) {
        const size_t more = room == 0 ? 16 : room * 2;
        void* grown = std::realloc(openAtStart, more * sizeof *openAtStart);
        if (grown == nullptr)
            _exit(1);
        openAtStart = static_cast<int*>(grown);
        room = more;
    }
    openAtStart[openAtStartCount++] = descriptor;
}

// Without /proc no name leads to a descriptor by its number, and none is noted.
void NoteDescriptorsOpenAtStart()
{
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (descriptors == nullptr)
        return;
    const int reading = ::dirfd(descriptors);
    size_t room = 0;
    while (const dirent* entry = ::readdir(descriptors)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && number != reading)
            Note(static_cast<int>(number), room);
    }
    ::closedir(descriptors);
}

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

void AtStart()
{
    NoteDescriptorsOpenAtStart();
    KeepStandardDescriptorsTaken();
}

// Run before the initialisers of every library, some of which open files (a module loaded
// with its lock).
[[gnu::used, gnu::section(".preinit_array")]] void (*const atStart)() = AtStart;

} // namespace

namespace qx {

bool OpenAtStart(int descriptor)
{
    for (size_t at = 0; at < openAtStartCount; ++at)
        if (openAtStart[at] == descriptor)
            return true;
    return false;
}

} // namespace qx
