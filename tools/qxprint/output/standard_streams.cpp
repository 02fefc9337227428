#include "tools/qxprint/output/standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qx::print {

bool StandardOutputWritable()
{
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

bool StandardOutputIsSocket()
{
    struct stat info {};
    return ::fstat(STDOUT_FILENO, &info) == 0 && S_ISSOCK(info.st_mode);
}

StandardInput WhatStandardInputBrings(std::chrono::milliseconds wait)
{
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) != 0)
        return StandardInput::Nothing;
    if (S_ISREG(info.st_mode)) {
        const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        return info.st_size > (at < 0 ? 0 : at) ? StandardInput::Data : StandardInput::Nothing;
    }
    if (!S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode))
        return StandardInput::Nothing;
    // The writer may start after this process does: its first bytes, or its end, are waited for,
    // the whole wait even when a signal's handler cuts into it.
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + wait;
    int ready = 0;
    do {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        ready = ::poll(&in, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return StandardInput::Quiet;
    // Readable with no bytes waiting is the writer's end (a socket's shutdown).
    int waiting = 0;
    if (ready < 0 || (in.revents & POLLIN) == 0 || ::ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0)
        return StandardInput::Nothing;
    return waiting > 0 ? StandardInput::Data : StandardInput::Nothing;
}

} // namespace qx::print
