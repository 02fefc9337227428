#include "platform/spool/fifo_port.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/win/long_wait.h"

namespace qx::spool {
namespace {

bool IsFifo(int folder, const std::string& name, int flags)
{
    struct stat info {};
    const int follow = (flags & O_NOFOLLOW) != 0 ? AT_SYMLINK_NOFOLLOW : 0;
    return ::fstatat(folder, name.c_str(), &info, follow) == 0 && S_ISFIFO(info.st_mode);
}

} // namespace

// Opening a FIFO to write without waiting fails with ENXIO while no program has it open to
// read: tried again until one has, where a plain open would wait without a word.
int OpenFifoWhenRead(int folder, const std::string& name, const std::filesystem::path& fifo, int flags)
{
    WaitWatch watch;
    for (;;) {
        const int fd = ::openat(folder, name.c_str(), flags | O_NONBLOCK);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno == ENXIO && !IsFifo(folder, name, flags))
            return ::openat(folder, name.c_str(), flags);
        if (errno != ENXIO && errno != EINTR)
            return -1;
        watch.Check([&] { return LongWait{LongWait::For::Reader, fifo}; });
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace qx::spool
