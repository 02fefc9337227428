// What the print host waits for, run as its own process: a signal ends it even while its words
// wait on a pipe no one reads, a folder wait of any length is bounded, a wait past a second
// says what it waits for, and a job's pictures wait for a job writing its file in their folder
// but never for another job's pictures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/host_run.h"
#include "tools/qxprint/document/rgb_image.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Environment = std::vector<std::pair<std::string, std::string>>;

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether the process has not ended yet (it is not waited for).
bool Running(pid_t process)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// The process's raw wait status once it has ended; -1, a failure, when it would not end
// within the time and the test ended it.
int Ended(pid_t process, std::chrono::seconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (::waitpid(process, &status, WNOHANG) == process)
            return status;
        if (std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(process, SIGKILL);
    ::waitpid(process, nullptr, 0);
    ADD_FAILURE() << "still running after " << limit.count() << " s";
    return -1;
}

bool ExitedWith(int status, int code)
{
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// Whether one of the process's threads waits in a write to its standard output, a pipe.
bool WritesToStandardOutput(pid_t process)
{
    const std::string writing = std::to_string(SYS_write) + " 0x1 ";
    std::error_code error;
    for (fs::directory_iterator task("/proc/" + std::to_string(process) + "/task", error), end; !error && task != end;
         task.increment(error))
        if (Read(task->path() / "syscall").starts_with(writing) ||
            Read(task->path() / "wchan").find("pipe_write") != std::string::npos)
            return true;
    return false;
}

// A pipe no one reads, full from the start: a write to it waits until the test ends.
class FullPipe {
public:
    FullPipe()
    {
        EXPECT_EQ(::pipe2(ends_, O_CLOEXEC), 0);
        ::fcntl(ends_[1], F_SETPIPE_SZ, 4096);
        ::fcntl(ends_[1], F_SETFL, O_NONBLOCK);
        const std::string block(4096, 'x');
        while (::write(ends_[1], block.data(), block.size()) > 0) {
        }
        ::fcntl(ends_[1], F_SETFL, 0);
    }
    ~FullPipe()
    {
        for (const int end : ends_)
            ::close(end);
    }
    FullPipe(const FullPipe&) = delete;
    FullPipe& operator=(const FullPipe&) = delete;

    int Writer() const { return ends_[1]; }

private:
    int ends_[2] = {-1, -1};
};

// A held lock on a folder, as any program may take one.
class FolderLock {
public:
    FolderLock(const fs::path& folder, int how) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, how), 0);
    }
    ~FolderLock() { LetGo(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    void LetGo()
    {
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
    }

private:
    int fd_ = -1;
};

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
        arguments.insert(arguments.begin(), QX_PRINT_HOST);
        std::vector<std::string> variables = {"QX_ROOT=" + root_.string()};
        for (const auto& [name, value] : environment)
            variables.push_back(name + "=" + value);
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (!std::string_view(*variable).starts_with("QX_"))
                variables.emplace_back(*variable);
        std::vector<char*> argv;
        std::vector<char*> envp;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        const std::string directory = dir_.Path().string();
        const std::string outFile = (dir_ / (name + ".out")).string();
        const std::string errFile = (dir_ / (name + ".err")).string();
        // What an earlier process of the name said is never read as this one's.
        fs::remove(outFile);
        fs::remove(errFile);
        const pid_t child = ::fork();
        if (child == 0)
            Exec(directory, argv.data(), envp.data(), out, outFile.c_str(), errFile.c_str());
        return child;
    }

    // A6 cards at draft quality: quick to print.
    static std::vector<std::string> Small(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"--paper", "A6 Card", "--quality", "draft"});
        return arguments;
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

    // Waits until a file whose name holds this part is in the folder; false after a minute or
    // once the process has ended.
    static bool AwaitFile(const fs::path& folder, const std::string& part, pid_t running)
    {
        for (int tries = 0; tries < 6000; ++tries) {
            std::error_code error;
            for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
                if (entry->path().filename().string().find(part) != std::string::npos)
                    return true;
            if (!Running(running))
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // A job's temporaries anywhere under the test's folder.
    std::vector<std::string> Temporaries() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir_.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".tmp") || name.ends_with(".TMP") || name.find(".png-") != std::string::npos)
                found.push_back(name);
        }
        return found;
    }

    qx::e2e::HostDirectory dir_{"waits"};
    fs::path root_ = dir_ / "root";

private:
    // Only calls a forked child of a threaded test may make.
    [[noreturn]] static void Exec(const std::string& directory, char** argv, char** envp, int out, const char* outFile,
                                  const char* errFile)
    {
        if (::chdir(directory.c_str()) != 0)
            ::_exit(126);
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGPIPE})
            ::sigaction(signal, &byDefault, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
        ::dup2(out >= 0 ? out : ::open(outFile, O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
        ::dup2(::open(errFile, O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        ::execve(argv[0], argv, envp);
        ::_exit(127);
    }
};

// A parent that stopped reading its child's output and sends it an interrupt is never kept
// waiting: the job is whole, so it ends with status 0, leaving nothing of its own behind.
TEST_F(HostWaits, AnInterruptEndsAJobWhoseWordsWaitOnAFullPipe)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(::strsignal(signal));
        fs::remove(dir_ / "job.prn");
        const FullPipe pipe;
        const pid_t host = Start(Small({"--port", "job.prn", "notes.txt"}), {}, pipe.Writer());
        bool waits = false;
        for (int tries = 0; tries < 6000 && !waits && Running(host); ++tries) {
            waits = WritesToStandardOutput(host);
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(waits) << "never came to write on the full pipe: " << Err();
        ::kill(host, signal);
        const int status = Ended(host, 10s);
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

// Pictures wait for a job writing its file in their folder, as any writer waits for a hold
// there: a lock held as a writer holds it, and a real job's.
TEST_F(HostWaits, PicturesWaitForAJobWritingItsFileInTheirFolder)
{
    fs::create_directories(dir_ / "pics");
    {
        FolderLock writer(dir_ / "pics", LOCK_SH);
        const pid_t pictures = Start(Small({"--port", "job.prn", "--png-pages", "pics", "notes.txt"}));
        EXPECT_TRUE(AwaitErr("qxprint: note: another program holds the folder \"pics\": waiting at most 10 seconds "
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
        Start(Small({"--port", "job.prn", "--png-pages", "pics", "notes.txt"}), {{"QX_FOLDER_WAIT_MS", "120000"}});
    const int pictured = Ended(pictures, 150s);
    EXPECT_TRUE(fs::is_regular_file(dir_ / "pics" / "long.prn")) << "pictures begun while the job wrote its file";
    EXPECT_TRUE(ExitedWith(pictured, 0)) << Err();
    EXPECT_EQ(Err().find("another program"), std::string::npos) << Err();
    EXPECT_TRUE(fs::is_regular_file(dir_ / "pics" / "page1.png"));
    EXPECT_TRUE(ExitedWith(Ended(writer, 150s), 0)) << Err("writer");
}

// Another job's pictures take as long as that job prints: a second job's pictures in the same
// folder are refused at once, however long a writer may wait.
TEST_F(HostWaits, PicturesBesideAnotherJobsPicturesAreRefusedAtOnce)
{
    std::vector<std::string> longJob = LongJob();
    longJob.insert(longJob.begin(), {"--png-pages", "pics"});
    const pid_t first = Start(longJob, {}, -1, "first");
    ASSERT_TRUE(AwaitFile(root_ / "spool" / "jobs", ".qx-job", first)) << Err("first");
    const pid_t second = Start(Small({"--png-pages", "pics", "notes.txt"}), {{"QX_FOLDER_WAIT_MS", "120000"}});
    EXPECT_TRUE(ExitedWith(Ended(second, 10s), 1));
    EXPECT_EQ(Err(), "qxprint: another job is writing its page pictures in pics: give --png-pages another folder, "
                     "or print again when that job is done\n");
    ::kill(first, SIGTERM);
    Ended(first, 60s);
}

} // namespace
