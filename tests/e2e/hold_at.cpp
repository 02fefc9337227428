// Preloaded into a program by a test that needs a moment of it: the program stops itself
// (SIGSTOP) right after the call that brings that moment, and the test, its parent, sees it
// stopped there and acts while it is held, however busy the machine.
//   QX_HOLD_NAMED=part    after the program gives an entry a name holding `part` (a file it
//                         creates, a link, a rename, a folder, a symbolic link)
//   QX_HOLD_WRITTEN=text  after the program writes bytes holding `text` (write, fwrite, fputs),
//                         the stream flushed, so that they are where they go
//   QX_HOLD_NTH=n         the n-th such moment rather than the first
// The program holds once; a program it starts inherits no moment.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Moment {
    std::string named;
    std::string written;
    int nth = 1;
    std::atomic<int> seen{0};
};

Moment& TheMoment()
{
    static Moment moment;
    return moment;
}

std::string Taken(const char* variable)
{
    const char* value = std::getenv(variable);
    std::string taken = value != nullptr ? value : "";
    ::unsetenv(variable);
    return taken;
}

__attribute__((constructor)) void ReadTheMoment()
{
    Moment& moment = TheMoment();
    moment.named = Taken("QX_HOLD_NAMED");
    moment.written = Taken("QX_HOLD_WRITTEN");
    const std::string nth = Taken("QX_HOLD_NTH");
    moment.nth = nth.empty() ? 1 : std::atoi(nth.c_str());
}

void HoldOnce()
{
    Moment& moment = TheMoment();
    if (moment.seen.fetch_add(1) + 1 == moment.nth)
        ::raise(SIGSTOP);
}

void AfterNaming(bool made, const char* path)
{
    const std::string& part = TheMoment().named;
    if (!made || part.empty() || path == nullptr)
        return;
    const char* slash = std::strrchr(path, '/');
    if (std::strstr(slash != nullptr ? slash + 1 : path, part.c_str()) != nullptr)
        HoldOnce();
}

void AfterWriting(bool wrote, const void* bytes, size_t size, FILE* stream)
{
    const std::string& text = TheMoment().written;
    if (!wrote || text.empty() || bytes == nullptr || ::memmem(bytes, size, text.data(), text.size()) == nullptr)
        return;
    if (stream != nullptr)
        ::fflush(stream);
    HoldOnce();
}

template <typename Function> Function Next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

mode_t ModeOf(int flags, va_list& more)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(more, mode_t) : 0;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    static const auto next = Next<int (*)(const char*, int, ...)>("open");
    va_list more;
    va_start(more, flags);
    const mode_t mode = ModeOf(flags, more);
    va_end(more);
    const int fd = next(path, flags, mode);
    AfterNaming(fd >= 0 && (flags & O_CREAT) != 0, path);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    static const auto next = Next<int (*)(const char*, int, ...)>("open64");
    va_list more;
    va_start(more, flags);
    const mode_t mode = ModeOf(flags, more);
    va_end(more);
    const int fd = next(path, flags, mode);
    AfterNaming(fd >= 0 && (flags & O_CREAT) != 0, path);
    return fd;
}

int openat(int at, const char* path, int flags, ...)
{
    static const auto next = Next<int (*)(int, const char*, int, ...)>("openat");
    va_list more;
    va_start(more, flags);
    const mode_t mode = ModeOf(flags, more);
    va_end(more);
    const int fd = next(at, path, flags, mode);
    AfterNaming(fd >= 0 && (flags & O_CREAT) != 0, path);
    return fd;
}

int openat64(int at, const char* path, int flags, ...)
{
    static const auto next = Next<int (*)(int, const char*, int, ...)>("openat64");
    va_list more;
    va_start(more, flags);
    const mode_t mode = ModeOf(flags, more);
    va_end(more);
    const int fd = next(at, path, flags, mode);
    AfterNaming(fd >= 0 && (flags & O_CREAT) != 0, path);
    return fd;
}

int creat(const char* path, mode_t mode)
{
    static const auto next = Next<int (*)(const char*, mode_t)>("creat");
    const int fd = next(path, mode);
    AfterNaming(fd >= 0, path);
    return fd;
}

int mkstemp(char* pattern)
{
    static const auto next = Next<int (*)(char*)>("mkstemp");
    const int fd = next(pattern);
    AfterNaming(fd >= 0, pattern);
    return fd;
}

int mkostemp(char* pattern, int flags)
{
    static const auto next = Next<int (*)(char*, int)>("mkostemp");
    const int fd = next(pattern, flags);
    AfterNaming(fd >= 0, pattern);
    return fd;
}

int mkstemps(char* pattern, int suffix)
{
    static const auto next = Next<int (*)(char*, int)>("mkstemps");
    const int fd = next(pattern, suffix);
    AfterNaming(fd >= 0, pattern);
    return fd;
}

int mkostemps(char* pattern, int suffix, int flags)
{
    static const auto next = Next<int (*)(char*, int, int)>("mkostemps");
    const int fd = next(pattern, suffix, flags);
    AfterNaming(fd >= 0, pattern);
    return fd;
}

int link(const char* from, const char* to)
{
    static const auto next = Next<int (*)(const char*, const char*)>("link");
    const int result = next(from, to);
    AfterNaming(result == 0, to);
    return result;
}

int linkat(int fromAt, const char* from, int toAt, const char* to, int flags)
{
    static const auto next = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    const int result = next(fromAt, from, toAt, to, flags);
    AfterNaming(result == 0, to);
    return result;
}

int rename(const char* from, const char* to)
{
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    const int result = next(from, to);
    AfterNaming(result == 0, to);
    return result;
}

int renameat(int fromAt, const char* from, int toAt, const char* to)
{
    static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
    const int result = next(fromAt, from, toAt, to);
    AfterNaming(result == 0, to);
    return result;
}

int renameat2(int fromAt, const char* from, int toAt, const char* to, unsigned flags)
{
    static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    const int result = next(fromAt, from, toAt, to, flags);
    AfterNaming(result == 0, to);
    return result;
}

int mkdir(const char* path, mode_t mode)
{
    static const auto next = Next<int (*)(const char*, mode_t)>("mkdir");
    const int result = next(path, mode);
    AfterNaming(result == 0, path);
    return result;
}

int mkdirat(int at, const char* path, mode_t mode)
{
    static const auto next = Next<int (*)(int, const char*, mode_t)>("mkdirat");
    const int result = next(at, path, mode);
    AfterNaming(result == 0, path);
    return result;
}

int symlink(const char* target, const char* path)
{
    static const auto next = Next<int (*)(const char*, const char*)>("symlink");
    const int result = next(target, path);
    AfterNaming(result == 0, path);
    return result;
}

int symlinkat(const char* target, int at, const char* path)
{
    static const auto next = Next<int (*)(const char*, int, const char*)>("symlinkat");
    const int result = next(target, at, path);
    AfterNaming(result == 0, path);
    return result;
}

ssize_t write(int fd, const void* bytes, size_t size)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    const ssize_t written = next(fd, bytes, size);
    AfterWriting(written > 0, bytes, written > 0 ? static_cast<size_t>(written) : 0, nullptr);
    return written;
}

size_t fwrite(const void* bytes, size_t size, size_t count, FILE* stream)
{
    static const auto next = Next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    const size_t written = next(bytes, size, count, stream);
    AfterWriting(written > 0, bytes, written * size, stream);
    return written;
}

int fputs(const char* text, FILE* stream)
{
    static const auto next = Next<int (*)(const char*, FILE*)>("fputs");
    const int result = next(text, stream);
    AfterWriting(result >= 0, text, result >= 0 ? std::strlen(text) : 0, stream);
    return result;
}

} // extern "C"
