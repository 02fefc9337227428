// A job on standard output into a connection, as to a network printer's raw port
// (`--port - > /dev/tcp/printer/9100`), or into a pipe, run as its own process: it is told
// printed only once the printer, having read it all, closed the connection; the wait for that
// is told, and ended by an interrupt, and so is a job whose reader stopped reading. The printer
// is the test's end of a socket pair, of a loopback TCP connection or of a pipe.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using qx::e2e::Ended;
using qx::e2e::ExitedWith;
using qx::e2e::Launch;
using qx::e2e::Read;
using qx::e2e::Small;

// A descriptor the test owns.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        return *this;
    }

    int Get() const { return fd_; }
    void Close()
    {
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
    }

private:
    int fd_;
};

// The two ends of a connection: the host's standard output, and the printer's.
struct Connection {
    Descriptor host;
    Descriptor printer;
};

Connection SocketPair()
{
    int ends[2] = {-1, -1};
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0) << std::strerror(errno);
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

// A pipe of one page: a job longer than that waits on it until the reader reads.
Connection Pipe()
{
    int ends[2] = {-1, -1};
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0) << std::strerror(errno);
    EXPECT_EQ(::fcntl(ends[1], F_SETPIPE_SZ, 4096), 4096) << std::strerror(errno);
    return {Descriptor(ends[1]), Descriptor(ends[0])};
}

// A connection over TCP on the loopback; none where no socket may listen there.
std::optional<Connection> LoopbackConnection()
{
    const Descriptor listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* named = reinterpret_cast<sockaddr*>(&address);
    if (listener.Get() < 0 || ::bind(listener.Get(), named, length) != 0 || ::listen(listener.Get(), 1) != 0 ||
        ::getsockname(listener.Get(), named, &length) != 0)
        return std::nullopt;
    Connection connection;
    connection.host = Descriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    EXPECT_EQ(::connect(connection.host.Get(), named, length), 0) << std::strerror(errno);
    connection.printer = Descriptor(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    EXPECT_GE(connection.printer.Get(), 0) << std::strerror(errno);
    return connection;
}

// What the descriptor brings until its end, or `most` bytes.
std::string ReadFrom(int fd, size_t most = std::string::npos)
{
    std::string read;
    char buffer[4096];
    while (read.size() < most) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, most - read.size()));
        if (got <= 0)
            break;
        read.append(buffer, static_cast<size_t>(got));
    }
    return read;
}

// A line the descriptor brings, or all until its end.
std::string LineFrom(int fd)
{
    std::string line;
    char c = 0;
    while (!line.ends_with('\n') && ::read(fd, &c, 1) == 1)
        line += c;
    return line;
}

// What the printer does with the job.
enum class Printer {
    ReadsAllThenCloses,
    ReadsPartThenCloses, // with the rest unread
    ReadsPartThenResets, // closed with no lingering: a reset, whatever is left unread
    ReadsAllAndStaysOpen,
    ReadsAByteAndStops, // then the signal comes, while the job waits for it to read on
};

const char* InWords(Printer printer)
{
    switch (printer) {
    case Printer::ReadsAllThenCloses:
        return "reads all, then closes";
    case Printer::ReadsPartThenCloses:
        return "reads a part, then closes";
    case Printer::ReadsPartThenResets:
        return "reads a part, then resets";
    case Printer::ReadsAllAndStaysOpen:
        return "reads all, and stays open";
    case Printer::ReadsAByteAndStops:
        return "reads a byte, and no more";
    }
    return "";
}

enum class Transport { SocketPair, Tcp, Pipe };

const char* InWords(Transport transport)
{
    switch (transport) {
    case Transport::SocketPair:
        return "socket pair";
    case Transport::Tcp:
        return "TCP";
    case Transport::Pipe:
        return "pipe";
    }
    return "";
}

constexpr size_t kPart = 1000;

class HostConnection : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root_);
        dir_.File("notes.txt", "text\n");
        // A photograph of noise, whose job is many times what a connection of a few pages holds.
        dir_.Png("noise.png", qx::e2e::NoisePhoto(400, 300));
    }

    Launch Host(std::vector<std::string> arguments) const
    {
        return qx::e2e::Command(QX_PRINT_HOST, Small(std::move(arguments)), dir_.Path(), root_);
    }

    // The job of the file as it is written to a file.
    std::string Job(const std::string& file)
    {
        Launch launch = Host({file, "--port", "job.prn"});
        EXPECT_TRUE(ExitedWith(Ended(qx::e2e::Start(launch), 60s), 0));
        return Read(dir_ / "job.prn");
    }

    qx::e2e::HostDirectory dir_{"connection"};
    fs::path root_ = dir_ / "root";
};

// A printer that reads the whole job and closes has it printed; one that closes or resets the
// connection before it read it all fails it, in words, with its failure status, however much
// of the job the system had taken from the host by then (a pipe's reader likewise); one that
// reads it all but keeps the connection open keeps the job waiting, told once past a second,
// until an interrupt ends it as it ends any job. A signal that would end the job while it waits
// for its reader to read on (a printer off or jammed, a program that reads no more) ends it, said
// not printed. No job stays in the spool, and no temporary anywhere.
TEST_F(HostConnection, AJobIsPrintedOnceThePrinterClosedHavingReadItAll)
{
    const std::string job = Job("notes.txt");
    ASSERT_GT(job.size(), kPart) << "the job must be longer than the part a printer reads";
    ASSERT_GT(Job("noise.png").size(), size_t{64} << 10)
        << "the job must be longer than a connection of a few pages holds";
    const std::string printed = "Printed 1 page on the QX7 to standard output\n";
    const std::string closed = "qxprint: the printer (or the program at the other end) closed the connection before "
                               "the job was whole: check that the printer is on and ready, and print again\n";
    const std::string waits = "qxprint: note: the job is sent, but the printer (or the program at the other end) has "
                              "not yet closed the connection to say it took the job whole: the job waits until it "
                              "does\n";
    const auto notPrinted = [](const char* signal, const char* reader) {
        return "qxprint: " + std::string(signal) +
               " stopped the job before it was whole on standard output: it was not printed, and " + reader +
               " got a part of it at most\n";
    };
    const char* const printer = "the printer (or the program at the other end)";
    const char* const program = "the program reading standard output";
    struct Case {
        Transport transport;
        Printer printer;
        int status; // the exit status, or the signal the test sends and that ended it (negated)
        std::string said;
    };
    const Case cases[] = {
        {Transport::SocketPair, Printer::ReadsAllThenCloses, 0, printed},
        {Transport::Tcp, Printer::ReadsAllThenCloses, 0, printed},
        {Transport::SocketPair, Printer::ReadsPartThenCloses, 1, closed},
        {Transport::Tcp, Printer::ReadsPartThenCloses, 1, closed},
        {Transport::Tcp, Printer::ReadsPartThenResets, 1, closed},
        {Transport::SocketPair, Printer::ReadsAllAndStaysOpen, -SIGINT, waits},
        {Transport::Tcp, Printer::ReadsAllAndStaysOpen, -SIGINT, waits},
        {Transport::Pipe, Printer::ReadsPartThenCloses, 1,
         "qxprint: the program reading standard output went away before the job was whole\n"},
        {Transport::SocketPair, Printer::ReadsAByteAndStops, -SIGINT, notPrinted("SIGINT", printer)},
        {Transport::SocketPair, Printer::ReadsAByteAndStops, -SIGHUP, notPrinted("SIGHUP", printer)},
        {Transport::Pipe, Printer::ReadsAByteAndStops, -SIGTERM, notPrinted("SIGTERM", program)},
        {Transport::Pipe, Printer::ReadsAByteAndStops, -SIGHUP, notPrinted("SIGHUP", program)},
    };
    bool noTcp = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << InWords(c.transport) << ": " << InWords(c.printer) << ", "
                                        << (c.status < 0 ? sigabbrev_np(-c.status) : ""));
        std::optional<Connection> connection = c.transport == Transport::Tcp    ? LoopbackConnection()
                                               : c.transport == Transport::Pipe ? std::optional(Pipe())
                                                                                : std::optional(SocketPair());
        if (!connection) {
            noTcp = true;
            continue;
        }
        // A connection that holds a few pages of the job at most, as the pipe does.
        if (c.transport == Transport::SocketPair && c.printer == Printer::ReadsAByteAndStops) {
            const int room = 4096;
            EXPECT_EQ(::setsockopt(connection->host.Get(), SOL_SOCKET, SO_SNDBUF, &room, sizeof room), 0);
        }
        int err[2] = {-1, -1};
        ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
        Descriptor errReader(err[0]);
        Descriptor errWriter(err[1]);
        // A pipe of a page takes the short job whole, and a connection of a few pages holds it.
        const bool longJob = c.transport == Transport::Pipe || c.printer == Printer::ReadsAByteAndStops;
        Launch launch = Host({longJob ? "noise.png" : "notes.txt", "--port", "-"});
        launch.outPipe = connection->host.Get();
        launch.errPipe = errWriter.Get();
        const pid_t host = qx::e2e::Start(launch);
        connection->host.Close();
        errWriter.Close();
        const int printer = connection->printer.Get();
        std::string read;
        std::string said;
        if (c.printer == Printer::ReadsAllThenCloses || c.printer == Printer::ReadsAllAndStaysOpen) {
            read = ReadFrom(printer);
            EXPECT_TRUE(read == job) << "the printer did not get the job whole: " << read.size() << " bytes";
        } else if (c.printer == Printer::ReadsAByteAndStops) {
            // The job is on its way to standard output, and more of it than the connection holds
            // is still to come.
            read = ReadFrom(printer, 1);
            EXPECT_EQ(read.size(), 1u);
        } else {
            read = ReadFrom(printer, kPart);
            EXPECT_EQ(read.size(), kPart);
        }
        if (c.printer == Printer::ReadsPartThenResets) {
            const linger reset{1, 0};
            EXPECT_EQ(::setsockopt(printer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
        }
        if (c.printer == Printer::ReadsAllAndStaysOpen) {
            said = LineFrom(errReader.Get());
            ::kill(host, SIGINT);
        } else if (c.printer == Printer::ReadsAByteAndStops) {
            ::kill(host, -c.status);
        } else {
            connection->printer.Close();
        }
        const int status = Ended(host, 60s);
        said += ReadFrom(errReader.Get());
        connection->printer.Close();
        if (c.status >= 0)
            EXPECT_TRUE(ExitedWith(status, c.status)) << status;
        else
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == -c.status) << status;
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(qx::e2e::FileNamesIn(root_ / "spool" / "jobs"), std::set<std::string>{});
        EXPECT_EQ(qx::e2e::Temporaries(dir_.Path()), std::vector<std::string>{});
    }
    if (noTcp)
        GTEST_SKIP() << "no TCP socket may listen on the loopback here: the cases over TCP were not tried";
}

} // namespace
