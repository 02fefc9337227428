// Preloaded into a program by a test that needs a moment of it: the program stops itself
// (SIGSTOP) right after the call that brings that moment (or right before it), and the test,
// its parent, sees it stopped there and acts while it is held, however busy the machine.
//   QX_HOLD_NAMED=part    after the program gives an entry a name holding `part` (a file it
//                         creates, a link, a rename, a folder, a symbolic link); `part` may be a
//                         shell pattern (".qx-job[1-9]")
//   QX_HOLD_WRITTEN=text  after the program writes bytes holding `text` (write, fwrite, fputs),
//                         the stream flushed, so that they are where they go
//   QX_HOLD_WRITING=text  before the program writes bytes holding `text`: the program is about
//                         to write them, and they are not yet anywhere
//   QX_HOLD_NTH=n         the n-th such moment rather than the first
//   QX_HOLD_PROGRAM=path  the moment of the program at that path alone: another (a script that
//                         runs it in its place, a program that starts it) leaves it to that one
// The program holds once; a program it starts inherits no moment.
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/e2e/interposed_opens.h"

namespace {

using qx::e2e::interposed::Next;

struct Moment {
    std::string named; // as a pattern for a whole name
    std::string written;
    std::string writing;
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

bool RunsProgram(const char* program)
{
    char* running = ::realpath("/proc/self/exe", nullptr);
    char* named = ::realpath(program, nullptr);
    const bool same = running != nullptr && named != nullptr && std::strcmp(running, named) == 0;
    std::free(running);
    std::free(named);
    return same;
}

__attribute__((constructor)) void ReadTheMoment()
{
    const char* program = std::getenv("QX_HOLD_PROGRAM");
    if (program != nullptr && !RunsProgram(program))
        return;
    ::unsetenv("QX_HOLD_PROGRAM");
    Moment& moment = TheMoment();
    const std::string named = Taken("QX_HOLD_NAMED");
    moment.named = named.empty() ? "" : "*" + named + "*";
    moment.written = Taken("QX_HOLD_WRITTEN");
    moment.writing = Taken("QX_HOLD_WRITING");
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
    const std::string& pattern = TheMoment().named;
    if (!made || pattern.empty() || path == nullptr)
        return;
    const char* slash = std::strrchr(path, '/');
    if (::fnmatch(pattern.c_str(), slash != nullptr ? slash + 1 : path, 0) == 0)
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

void BeforeWriting(const void* bytes, size_t size)
{
    const std::string& text = TheMoment().writing;
    if (!text.empty() && bytes != nullptr && ::memmem(bytes, size, text.data(), text.size()) != nullptr)
        HoldOnce();
}

void AfterOpening(int fd, int flags, const char* path)
{
    AfterNaming(fd >= 0 && (flags & O_CREAT) != 0, path);
}

} // namespace

extern "C" {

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
    BeforeWriting(bytes, size);
    const ssize_t written = next(fd, bytes, size);
    AfterWriting(written > 0, bytes, written > 0 ? static_cast<size_t>(written) : 0, nullptr);
    return written;
}

size_t fwrite(const void* bytes, size_t size, size_t count, FILE* stream)
{
    static const auto next = Next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    BeforeWriting(bytes, size * count);
    const size_t written = next(bytes, size, count, stream);
    AfterWriting(written > 0, bytes, written * size, stream);
    return written;
}

int fputs(const char* text, FILE* stream)
{
    static const auto next = Next<int (*)(const char*, FILE*)>("fputs");
    BeforeWriting(text, std::strlen(text));
    const int result = next(text, stream);
    AfterWriting(result >= 0, text, result >= 0 ? std::strlen(text) : 0, stream);
    return result;
}

} // extern "C"

QX_INTERPOSE_OPENS
