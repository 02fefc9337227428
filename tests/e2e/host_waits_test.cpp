// What the print host waits for, run as its own process: a signal ends it even while its words
// wait on a pipe no one reads, a folder wait of any length is bounded, a wait past a second
// says what it waits for, and a job's pictures wait for a job writing its file in their folder
// but never for another job's pictures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"
#include "tools/qxprint/document/rgb_image.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using qx::e2e::AwaitFile;
using qx::e2e::Ended;
using qx::e2e::Environment;
using qx::e2e::ExitedWith;
using qx::e2e::FolderLock;
using qx::e2e::Launch;
using qx::e2e::Read;
using qx::e2e::Running;
using qx::e2e::ShortPipe;
using qx::e2e::Small;
using qx::e2e::WritesToStandardOutput;

class HostWaits : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root_);
        dir_.File("notes.txt", "text\n");
    }

    // Starts the host in the test's folder with a machine root of its own, its standard output
    // `out` (a descriptor of the test's) or the file Out(name), its standard error Err(name).
    pid_t Start(std::vector<std::string> arguments, const Environment& environment = {}, int out = -1,
                const std::string& name = "host")
    {
        Launch launch = qx::e2e::Command(QX_PRINT_HOST, std::move(arguments), dir_.Path(), root_);
        launch.environment = environment;
        launch.outPipe = out;
        launch.outFile = name + ".out";
        launch.errFile = name + ".err";
        return qx::e2e::Start(launch);
    }

    std::string Out(const std::string& name = "host") const { return Read(dir_ / (name + ".out")); }
    std::string Err(const std::string& name = "host") const { return Read(dir_ / (name + ".err")); }

    // Waits until the process has said `said` on standard error; false after a minute or once
    // the process has ended without it.
    bool AwaitErr(const std::string& said, pid_t running) const
    {
        for (int tries = 0; tries < 6000; ++tries) {
            if (Err() == said)
                return true;
            if (!Running(running))
                return Err() == said;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // A job long enough to be overtaken: a large photograph at the best quality.
    std::vector<std::string> LongJob()
    {
        qx::print::RgbImage image{1600, 2000, std::vector<uint8_t>(size_t{1600} * 2000 * 3)};
        for (size_t i = 0; i < image.rgb.size(); ++i)
            image.rgb[i] = static_cast<uint8_t>((i * 7919) >> 5);
        return {"--quality", "best", dir_.Png("photo.png", image)};
    }

    // A job's temporaries anywhere under the test's folder.
    std::vector<std::string> Temporaries() const { return qx::e2e::Temporaries(dir_.Path()); }

    qx::e2e::HostDirectory dir_{"waits"};
    fs::path root_ = dir_ / "root";
};

// A parent that stopped reading its child's output and sends it an interrupt is never kept
// waiting: the job is whole, so it ends with status 0, leaving nothing of its own behind.
TEST_F(HostWaits, AnInterruptEndsAJobWhoseWordsWaitOnAFullPipe)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(::strsignal(signal));
        fs::remove(dir_ / "job.prn");
        const ShortPipe pipe(0);
        const pid_t host = Start(Small({"--port", "job.prn", "notes.txt"}), {}, pipe.Writer());
        bool waits = false;
        for (int tries = 0; tries < 6000 && !waits && Running(host); ++tries) {
            waits = WritesToStandardOutput(host);
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(waits) << "never came to write on the full pipe: " << Err();
        ::kill(host, signal);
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
        const pid_t host = Start(Small({"--port", "held/job.prn", "notes.txt"}), {{"QX_FOLDER_WAIT_MS", wait}});
        const std::string note = "qxprint: note: another program holds the folder \"" + (dir_ / "held").string() +
                                 "\": waiting at most 24 hours for it to let go\n";
        EXPECT_TRUE(AwaitErr(note, host)) << Err();
        EXPECT_TRUE(Running(host)) << "refused at once: " << Err();
        held.LetGo();
        const int status = Ended(host, 30s);
        EXPECT_TRUE(ExitedWith(status, 0)) << Err();
        EXPECT_TRUE(fs::is_regular_file(dir_ / "held" / "job.prn"));
        EXPECT_EQ(Err(), note);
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

// A FIFO no program reads: after a second the job says what it waits for, and once a reader
// comes it gets the job whole.
TEST_F(HostWaits, AFifoNoProgramReadsIsNamedWhileTheJobWaits)
{
    const fs::path fifo = dir_ / "printer.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t host = Start(Small({"--port", "printer.fifo", "notes.txt"}));
    const std::string note = "qxprint: note: no program reads the FIFO \"" + fifo.string() +
                             "\" yet: the job waits until one opens it\n";
    EXPECT_TRUE(AwaitErr(note, host)) << Err();
    const std::string job = Read(fifo);
    EXPECT_TRUE(ExitedWith(Ended(host, 60s), 0)) << Err();
    EXPECT_EQ(Err(), note);
    EXPECT_TRUE(ExitedWith(Ended(Start(Small({"--port", "job.prn", "notes.txt"}), {}, -1, "file"), 60s), 0));
    EXPECT_TRUE(job == Read(dir_ / "job.prn")) << "the job through the FIFO is not the job";
    EXPECT_TRUE(Out().starts_with("Printed 1 page")) << Out();
}

// A FIFO another program holds locked is waited for, as a port file is: after a second the
// job says so, and once the hold ends the reader gets the job whole.
TEST_F(HostWaits, AFifoAnotherProgramHoldsIsWaitedFor)
{
    const fs::path fifo = dir_ / "printer.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int holder = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const pid_t host = Start(Small({"--port", "printer.fifo", "notes.txt"}));
    const std::string note = "qxprint: note: another program holds the port \"" + fifo.string() +
                             "\": waiting at most 10 seconds for it to let go\n";
    EXPECT_TRUE(AwaitErr(note, host)) << Err();
    EXPECT_TRUE(Running(host)) << "refused at once: " << Err();
    ::close(holder);
    ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);
    std::string job;
    char buffer[65536];
    for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;)
        job.append(buffer, static_cast<size_t>(got));
    ::close(reader);
    EXPECT_TRUE(ExitedWith(Ended(host, 60s), 0)) << Err();
    EXPECT_EQ(Err(), note);
    EXPECT_TRUE(ExitedWith(Ended(Start(Small({"--port", "job.prn", "notes.txt"}), {}, -1, "file"), 60s), 0));
    EXPECT_TRUE(job == Read(dir_ / "job.prn")) << "the job through the FIFO is not the job";
}

// Pictures wait for a job writing its file in their folder, as any writer waits for a hold
// there: a lock held as a writer holds it, and a real job's. Each wait is set to a day, so
// that the hold ends while the pictures wait however late the test comes to let go.
TEST_F(HostWaits, PicturesWaitForAJobWritingItsFileInTheirFolder)
{
    fs::create_directories(dir_ / "pics");
    {
        FolderLock writer(dir_ / "pics", LOCK_SH);
        const pid_t pictures = Start(Small({"--port", "job.prn", "--png-pages", "pics", "notes.txt"}),
                                     {{"QX_FOLDER_WAIT_MS", "86400000"}});
        EXPECT_TRUE(AwaitErr("qxprint: note: another program holds the folder \"pics\": waiting at most 24 hours "
                             "for it to let go\n",
                             pictures))
            << Err();
        EXPECT_TRUE(Running(pictures)) << "refused at once: " << Err();
        writer.LetGo();
        EXPECT_TRUE(ExitedWith(Ended(pictures, 60s), 0)) << Err();
        EXPECT_TRUE(fs::is_regular_file(dir_ / "pics" / "page1.png"));
        EXPECT_TRUE(fs::is_regular_file(dir_ / "pics" / "page1-black.png"));
    }
    fs::remove_all(dir_ / "pics");
    fs::create_directories(dir_ / "pics");
    std::vector<std::string> longJob = LongJob();
    longJob.insert(longJob.begin(), {"--port", "pics/long.prn"});
    const pid_t writer = Start(longJob, {}, -1, "writer");
    ASSERT_TRUE(AwaitFile(dir_ / "pics", ".qx-job", writer)) << Err("writer");
    const pid_t pictures =
        Start(Small({"--port", "job.prn", "--png-pages", "pics", "notes.txt"}), {{"QX_FOLDER_WAIT_MS", "86400000"}});
    const int pictured = Ended(pictures, 150s);
    EXPECT_TRUE(fs::is_regular_file(dir_ / "pics" / "long.prn")) << "pictures begun while the job wrote its file";
    EXPECT_TRUE(ExitedWith(pictured, 0)) << Err();
    EXPECT_EQ(Err().find("another program"), std::string::npos) << Err();
    EXPECT_TRUE(fs::is_regular_file(dir_ / "pics" / "page1.png"));
    EXPECT_TRUE(ExitedWith(Ended(writer, 150s), 0)) << Err("writer");
}

// Another job's pictures take as long as that job prints: a second job's pictures in the same
// folder are refused at once, however long a writer may wait. The first job, its pictures'
// folder taken, is held at the line that says it printed, on a pipe no one reads, so that it
// holds the folder for as long as the second takes; the second would wait a day.
TEST_F(HostWaits, PicturesBesideAnotherJobsPicturesAreRefusedAtOnce)
{
    std::vector<std::string> longJob = LongJob();
    longJob.insert(longJob.begin(), {"--png-pages", "pics"});
    const ShortPipe pipe(0);
    const pid_t first = Start(longJob, {}, pipe.Writer(), "first");
    bool waits = false;
    for (int tries = 0; tries < 6000 && !waits && Running(first); ++tries) {
        waits = WritesToStandardOutput(first);
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(waits) << "never came to write on the full pipe: " << Err("first");
    const pid_t second = Start(Small({"--png-pages", "pics", "notes.txt"}), {{"QX_FOLDER_WAIT_MS", "86400000"}});
    EXPECT_TRUE(ExitedWith(Ended(second, 60s), 1));
    EXPECT_EQ(Err(), "qxprint: another job is writing its page pictures in pics: give --png-pages another folder, "
                     "or print again when that job is done\n");
    ::kill(first, SIGTERM);
    Ended(first, 60s);
}

} // namespace
