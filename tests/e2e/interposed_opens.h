#pragma once
// For a library a test preloads into a program: the next definition of a call (the C
// library's), and the four calls a program opens a file by, each opening through the next and
// then telling the including library's AfterOpening(fd, flags, path).
#include <dlfcn.h>
#include <fcntl.h>

#include <cstdarg>

namespace qx::e2e::interposed {

template <typename Function> Function Next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The mode an open call carries, only where its flags make a file.
inline mode_t ModeOf(int flags, va_list& more)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(more, mode_t) : 0;
}

} // namespace qx::e2e::interposed

// One open call of the C library's, by its name, its parameters and the arguments that pass
// them on.
#define QX_INTERPOSED_OPEN(name, parameters, arguments)                                  \
    extern "C" int name parameters                                                      \
    {                                                                                   \
        static const auto next = qx::e2e::interposed::Next<int(*) parameters>(#name);   \
        va_list more;                                                                   \
        va_start(more, flags);                                                          \
        const mode_t mode = qx::e2e::interposed::ModeOf(flags, more);                   \
        va_end(more);                                                                   \
        const int fd = next arguments;                                                  \
        AfterOpening(fd, flags, path);                                                  \
        return fd;                                                                      \
    }

// Defines open, open64, openat and openat64 in the including library.
#define QX_INTERPOSE_OPENS                                                                          \
    QX_INTERPOSED_OPEN(open, (const char* path, int flags, ...), (path, flags, mode))               \
    QX_INTERPOSED_OPEN(open64, (const char* path, int flags, ...), (path, flags, mode))             \
    QX_INTERPOSED_OPEN(openat, (int at, const char* path, int flags, ...), (at, path, flags, mode)) \
    QX_INTERPOSED_OPEN(openat64, (int at, const char* path, int flags, ...), (at, path, flags, mode))
