#include "tools/qxprint/output/printer_connection.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/win/long_wait.h"

namespace qx::print {
namespace {

// How long a look at the connection waits before the clock is looked at again.
constexpr int kLookMs = 100;

bool IsStreamSocket(int socket)
{
    int type = 0;
    socklen_t size = sizeof type;
    return ::getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM;
}

// The error the connection ended with, taken from it: a reset, a time-out.
int ConnectionError(int socket)
{
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 ? error : errno;
}

// Whether the other end may yet refuse what was sent: over TCP until the connection is closed at
// both ends, its every byte acknowledged; elsewhere (a Unix-domain socket) until the other end
// has read every byte.
bool StillOpen(int socket)
{
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) == 0)
        return info.tcpi_state != TCP_CLOSE;
    int unread = 0;
    return ::ioctl(socket, SIOCOUTQ, &unread) == 0 && unread > 0;
}

} // namespace

int AwaitJobTaken(int socket)
{
    if (!IsStreamSocket(socket))
        return 0;
    // Not connected any more, though the job went in: the other end reset the connection.
    if (::shutdown(socket, SHUT_WR) != 0) {
        const int error = ConnectionError(socket);
        return error != 0 ? error : ECONNRESET;
    }
    qx::WaitWatch watch;
    std::array<char, 4096> dropped{};
    bool ended = false;
    for (;;) {
        watch.Check([] { return qx::LongWait{qx::LongWait::For::Printer, {}}; });
        if (!ended) {
            pollfd in{socket, POLLIN, 0};
            const int ready = ::poll(&in, 1, kLookMs);
            if (ready < 0 && errno != EINTR)
                return errno;
            if (ready <= 0)
                continue;
            const ssize_t got = ::recv(socket, dropped.data(), dropped.size(), MSG_DONTWAIT);
            if (got < 0 && errno != EAGAIN && errno != EINTR)
                return errno;
            ended = got == 0;
            continue;
        }
        // The other end's end of sending (a TCP FIN) may come before it refused the rest of the
        // job (a reset), and with the reading side shut none is seen: the job is taken once the
        // connection is done with no error. Looked at before the error: a reset sets it first, and
        // a Unix-domain socket closed with bytes unread drops them only once it has set it.
        const bool open = StillOpen(socket);
        if (const int error = ConnectionError(socket); error != 0)
            return error;
        if (!open)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace qx::print
