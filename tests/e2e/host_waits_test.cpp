// What the print host waits for, run as its own process: a signal ends it even while its words
// wait on a pipe no one reads, a folder wait of any length is bounded, a wait past a second
// says what it waits for and is refused once it runs out, and a job's pictures wait for a job
// writing its file in their folder but never for another job's pictures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using qx::e2e::AwaitHeld;
using qx::e2e::Ended;
using qx::e2e::Environment;
using qx::e2e::ExitedWith;
using qx::e2e::FolderLock;
using qx::e2e::Launch;
using qx::e2e::Read;
using qx::e2e::Running;
using qx::e2e::ShortPipe;
using qx::e2e::Small;
using qx::e2e::WordsPipe;

class HostWaits : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root_);
        dir_.File("notes.txt", "text\n");
    }

    // The host in the test's folder with a machine root of its own, its standard output and
    // error the files Out(name) and Err(name).
    Launch Host(std::vector<std::string> arguments, const Environment& environment = {},
                const std::string& name = "host") const
    {
        Launch launch = qx::e2e::Command(QX_PRINT_HOST, std::move(arguments), dir_.Path(), root_);
        launch.environment = environment;
        launch.outFile = name + ".out";
        launch.errFile = name + ".err";
        return launch;
    }

    pid_t Start(std::vector<std::string> arguments, const Environment& environment = {},
                const std::string& name = "host") const
    {
        return qx::e2e::Start(Host(std::move(arguments), environment, name));
    }

    // Starts the host with its standard error said into `err`.
    pid_t StartSaying(WordsPipe& err, std::vector<std::string> arguments, const Environment& environment = {}) const
    {
        Launch launch = Host(std::move(arguments), environment);
        launch.errPipe = err.Writer();
        const pid_t host = qx::e2e::Start(launch);
        err.CloseWriter();
        return host;
    }

    std::string Out(const std::string& name = "host") const { return Read(dir_ / (name + ".out")); }
    std::string Err(const std::string& name = "host") const { return Read(dir_ / (name + ".err")); }

    // A job's temporaries anywhere under the test's folder.
    std::vector<std::string> Temporaries() const { return qx::e2e::Temporaries(dir_.Path()); }

    qx::e2e::HostDirectory dir_{"waits"};
    fs::path root_ = dir_ / "root";
};

// A parent that stopped reading its child's output and sends it an interrupt is never kept
// waiting: the job is whole, so it ends with status 0, leaving nothing of its own behind. The
// interrupt comes as the host is about to write that it printed, on a pipe that is full and
// stays so.
TEST_F(HostWaits, AnInterruptEndsAJobWhoseWordsWaitOnAFullPipe)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(::strsignal(signal));
        fs::remove(dir_ / "job.prn");
        const ShortPipe pipe(0);
        Launch launch = Host(Small({"--port", "job.prn", "notes.txt"}));
        launch.outPipe = pipe.Writer();
        qx::e2e::HoldBeforeWriting(launch, "Printed");
        const pid_t host = qx::e2e::Start(launch);
        ASSERT_TRUE(AwaitHeld(host)) << "never came to write on the full pipe: " << Err();
        ::kill(host, signal);
        ::kill(host, SIGCONT);
        const int status = Ended(host, 60s);
        EXPECT_TRUE(ExitedWith(status, 0)) << status << " " << Err();
        EXPECT_TRUE(fs::is_regular_file(dir_ / "job.prn"));
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    }
}

// A folder wait set too long for the clock is a day; a hold that ends sooner lets the job
// through, after a word on what it waits for.
TEST_F(HostWaits, AFolderWaitTooLongForTheClockWaitsADay)
{
    fs::create_directories(dir_ / "held");
    for (const char* wait : {"9223372036854775807", "9223372036854", "99999999999999999999"}) {
        SCOPED_TRACE(wait);
        FolderLock held(dir_ / "held", LOCK_EX);
        WordsPipe err;
        const pid_t host =
            StartSaying(err, Small({"--port", "held/job.prn", "notes.txt"}), {{"QX_FOLDER_WAIT_MS", wait}});
        const std::string note = "qxprint: note: another program holds the folder \"" + (dir_ / "held").string() +
                                 "\": waiting at most 24 hours for it to let go\n";
        EXPECT_TRUE(err.Await(note)) << err.Said();
        EXPECT_TRUE(Running(host)) << "refused at once: " << err.Said();
        held.LetGo();
        const int status = Ended(host, 30s);
        EXPECT_TRUE(ExitedWith(status, 0)) << err.Said();
        EXPECT_TRUE(fs::is_regular_file(dir_ / "held" / "job.prn"));
        EXPECT_EQ(err.All(), note);
    }
}

// A folder wait that is no count of milliseconds is named, and the job waits as by default.
TEST_F(HostWaits, AFolderWaitThatIsNoCountIsNamed)
{
    for (const char* wait : {"abc", "-1", "10s", " 5"}) {
        SCOPED_TRACE(wait);
        const pid_t host = Start(Small({"--port", "job.prn", "notes.txt"}), {{"QX_FOLDER_WAIT_MS", wait}});
        EXPECT_TRUE(ExitedWith(Ended(host, 60s), 0)) << Err();
        EXPECT_EQ(Err(), std::string("qxprint: note: QX_FOLDER_WAIT_MS is \"") + wait +
                             "\", which is not a count of milliseconds: a job waits at most 10 seconds for a folder "
                             "another program holds\n");
    }
}

// A folder, or a FIFO port, that another program holds for good, with the wait as by default:
// the job says it waits at most ten seconds for the holder to let go, and once that wait has
// run out it is refused, naming the hold, while the holder still holds.
TEST_F(HostWaits, AHoldLongerThanTheDefaultWaitIsRefusedOnceItRunsOut)
{
    const fs::path folder = dir_ / "held";
    fs::create_directories(folder);
    const fs::path fifo = dir_ / "printer.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int fifoHolder = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifoHolder, 0);
    const int folderHolder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderHolder, 0);
    const struct {
        int holder;
        std::string port;
        std::string note;
        std::string refusal;
    } holds[] = {
        {folderHolder, "held/job.prn",
         "qxprint: note: another program holds the folder \"" + folder.string() +
             "\": waiting at most 10 seconds for it to let go\n",
         "another program holds the folder \"" + folder.string() + "\" and has not let go"},
        {fifoHolder, "printer.fifo",
         "qxprint: note: another program holds the port \"" + fifo.string() +
             "\": waiting at most 10 seconds for it to let go\n",
         "another program holds the port \"" + fifo.string() + "\" locked and has not let go"},
    };
    for (const auto& h : holds) {
        SCOPED_TRACE(h.port);
        ASSERT_EQ(::flock(h.holder, LOCK_EX), 0);
        WordsPipe err;
        const pid_t host = StartSaying(err, Small({"--port", h.port, "notes.txt"}));
        EXPECT_TRUE(err.Await(h.note)) << err.Said();
        EXPECT_TRUE(ExitedWith(Ended(host, qx::e2e::kMomentLimit), 1)) << err.Said();
        const std::string said = err.All();
        EXPECT_TRUE(said.starts_with(h.note)) << said;
        EXPECT_NE(said.find(h.refusal, h.note.size()), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
        ASSERT_EQ(::flock(h.holder, LOCK_UN), 0);
    }
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "the job reached the FIFO's reader";
    EXPECT_FALSE(fs::exists(folder / "job.prn"));
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    for (const int descriptor : {reader, fifoHolder, folderHolder})
        ::close(descriptor);
}

// A FIFO no program reads: after a second the job says what it waits for, and once a reader
// comes (the test, once it has read that) it gets the job whole.
TEST_F(HostWaits, AFifoNoProgramReadsIsNamedWhileTheJobWaits)
{
    const fs::path fifo = dir_ / "printer.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WordsPipe err;
    const pid_t host = StartSaying(err, Small({"--port", "printer.fifo", "notes.txt"}));
    const std::string note = "qxprint: note: no program reads the FIFO \"" + fifo.string() +
                             "\" yet: the job waits until one opens it\n";
    EXPECT_TRUE(err.Await(note)) << err.Said();
    const std::string job = Read(fifo);
    EXPECT_TRUE(ExitedWith(Ended(host, 60s), 0)) << err.Said();
    EXPECT_EQ(err.All(), note);
    EXPECT_TRUE(ExitedWith(Ended(Start(Small({"--port", "job.prn", "notes.txt"}), {}, "file"), 60s), 0));
    EXPECT_TRUE(job == Read(dir_ / "job.prn")) << "the job through the FIFO is not the job";
    EXPECT_TRUE(Out().starts_with("Printed 1 page")) << Out();
}

// A FIFO another program holds locked is waited for, as a port file is: after a second the
// job says so, and once the hold ends the reader gets the job whole. The wait is set to a day,
// so that the hold ends while the job waits however late the test comes to let go.
TEST_F(HostWaits, AFifoAnotherProgramHoldsIsWaitedFor)
{
    const fs::path fifo = dir_ / "printer.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int holder = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    WordsPipe err;
    const pid_t host =
        StartSaying(err, Small({"--port", "printer.fifo", "notes.txt"}), {{"QX_FOLDER_WAIT_MS", "86400000"}});
    const std::string note = "qxprint: note: another program holds the port \"" + fifo.string() +
                             "\": waiting at most 24 hours for it to let go\n";
    EXPECT_TRUE(err.Await(note)) << err.Said();
    EXPECT_TRUE(Running(host)) << "refused at once: " << err.Said();
    ::close(holder);
    ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);
    std::string job;
    char buffer[65536];
    for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;)
        job.append(buffer, static_cast<size_t>(got));
    ::close(reader);
    EXPECT_TRUE(ExitedWith(Ended(host, 60s), 0)) << err.Said();
    EXPECT_EQ(err.All(), note);
    EXPECT_TRUE(ExitedWith(Ended(Start(Small({"--port", "job.prn", "notes.txt"}), {}, "file"), 60s), 0));
    EXPECT_TRUE(job == Read(dir_ / "job.prn")) << "the job through the FIFO is not the job";
}

// Pictures wait for a job writing its file in their folder, as any writer waits for a hold
// there: a lock held as a writer holds it, and a real job's, held as it names its temporary
// there until the pictures say they wait for it. Each wait is set to a day, so that the hold
// ends while the pictures wait however late the test comes to let go.
TEST_F(HostWaits, PicturesWaitForAJobWritingItsFileInTheirFolder)
{
    const std::vector<std::string> pictured = Small({"--port", "job.prn", "--png-pages", "pics", "notes.txt"});
    const Environment aDay = {{"QX_FOLDER_WAIT_MS", "86400000"}};
    fs::create_directories(dir_ / "pics");
    {
        FolderLock writer(dir_ / "pics", LOCK_SH);
        WordsPipe err;
        const pid_t pictures = StartSaying(err, pictured, aDay);
        const std::string note =
            "qxprint: note: another program holds the folder \"pics\": waiting at most 24 hours for it to let go\n";
        EXPECT_TRUE(err.Await(note)) << err.Said();
        EXPECT_TRUE(Running(pictures)) << "refused at once: " << err.Said();
        writer.LetGo();
        EXPECT_TRUE(ExitedWith(Ended(pictures, 60s), 0)) << err.Said();
        EXPECT_EQ(err.All(), note);
        EXPECT_TRUE(fs::is_regular_file(dir_ / "pics" / "page1.png"));
        EXPECT_TRUE(fs::is_regular_file(dir_ / "pics" / "page1-black.png"));
    }
    fs::remove_all(dir_ / "pics");
    fs::create_directories(dir_ / "pics");
    Launch job = Host(Small({"--port", "pics/written.prn", "notes.txt"}), {}, "writer");
    qx::e2e::HoldWhenNamed(job, ".qx-job");
    const pid_t writer = qx::e2e::Start(job);
    ASSERT_TRUE(AwaitHeld(writer)) << Err("writer");
    WordsPipe err;
    const pid_t pictures = StartSaying(err, pictured, aDay);
    const std::string note =
        "qxprint: note: another job is writing in the folder \"pics\": waiting at most 24 hours for it to finish\n";
    EXPECT_TRUE(err.Await(note)) << err.Said();
    EXPECT_TRUE(Running(pictures)) << "refused at once: " << err.Said();
    ::kill(writer, SIGCONT);
    const int status = Ended(pictures, 60s);
    EXPECT_TRUE(fs::is_regular_file(dir_ / "pics" / "written.prn")) << "pictures begun while the job wrote its file";
    EXPECT_TRUE(ExitedWith(status, 0)) << err.Said();
    EXPECT_EQ(err.All(), note);
    EXPECT_TRUE(fs::is_regular_file(dir_ / "pics" / "page1.png"));
    EXPECT_TRUE(ExitedWith(Ended(writer, 60s), 0)) << Err("writer");
}

// Another job's pictures take as long as that job prints: a second job's pictures in the same
// folder are refused at once, however long a writer may wait. The first job, its pictures'
// folder taken, is held at the line that says it printed, so that it holds the folder for as
// long as the second takes; the second would wait a day.
TEST_F(HostWaits, PicturesBesideAnotherJobsPicturesAreRefusedAtOnce)
{
    Launch job = Host(Small({"--png-pages", "pics", "notes.txt"}), {}, "first");
    qx::e2e::HoldWhenWritten(job, "Printed");
    const pid_t first = qx::e2e::Start(job);
    ASSERT_TRUE(AwaitHeld(first)) << "never came to say it printed: " << Err("first");
    const pid_t second = Start(Small({"--png-pages", "pics", "notes.txt"}), {{"QX_FOLDER_WAIT_MS", "86400000"}});
    EXPECT_TRUE(ExitedWith(Ended(second, 60s), 1));
    EXPECT_EQ(Err(), "qxprint: another job is writing its page pictures in pics: give --png-pages another folder, "
                     "or print again when that job is done\n");
    ::kill(first, SIGCONT);
    EXPECT_TRUE(ExitedWith(Ended(first, 60s), 0)) << Err("first");
}

} // namespace
