#include "platform/spool/fifo_port.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/win/long_wait.h"

namespace qx::spool {
namespace {

bool IsFifo(const std::filesystem::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

} // namespace

// Opening a FIFO to write without waiting fails with ENXIO while no program has it open to
// read: tried again until one has, where a plain open would wait without a word.
int OpenFifoWhenRead(const std::filesystem::path& fifo, int flags)
{
    WaitWatch watch;
    for (;;) {
        const int fd = ::open(fifo.c_str(), flags | O_NONBLOCK);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno == ENXIO && !IsFifo(fifo))
            return ::open(fifo.c_str(), flags);
        if (errno != ENXIO && errno != EINTR)
            return -1;
        watch.Check([&] { return LongWait{LongWait::For::Reader, fifo}; });
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace qx::spool
