// What the print host says while a signal may end it, and what it refuses before it waits: a
// picture's line waiting on a pipe no one reads never keeps an interrupt from ending the job,
// and the pictures kept are those listed; an interrupt clears the progress line on a terminal,
// and so does a stop from it until the job goes on; a picture folder another holds is not
// waited for to refuse what needs no folder; a picture folder that cannot be made or read is
// named in the host's words.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/program_for_others.h"
#include "tools/qxprint/document/images/rgb_image.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using qx::e2e::AwaitHeld;
using qx::e2e::Ended;
using qx::e2e::Environment;
using qx::e2e::ExitedWith;
using qx::e2e::FolderLock;
using qx::e2e::HoldBeforeWriting;
using qx::e2e::kNobody;
using qx::e2e::Launch;
using qx::e2e::Read;
using qx::e2e::Screen;
using qx::e2e::ShortPipe;
using qx::e2e::Small;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The names of the pictures the lines list, by their file names.
std::set<std::string> Listed(const std::vector<std::string>& lines)
{
    std::set<std::string> names;
    for (const std::string& line : lines)
        if (line.starts_with("Page picture: "))
            names.insert(fs::path(line.substr(std::strlen("Page picture: "))).filename().string());
    return names;
}

std::set<std::string> NamesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class HostTelling : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root_);
        dir_.File("notes.txt", "text\n");
    }

    // The host in the test's folder with a machine root of its own, its standard output and error
    // files, as nobody when asked (and the test runs as root).
    pid_t Start(std::vector<std::string> arguments, const Environment& environment = {}, bool asNobody = false)
    {
        Launch launch = Host(std::move(arguments));
        launch.environment = environment;
        if (asNobody)
            qx::e2e::AsNobody(launch, QX_PRINT_HOST);
        return qx::e2e::Start(launch);
    }

    std::string Pages(int pages, int lines = 1)
    {
        std::string text;
        for (int page = 1; page <= pages; ++page) {
            for (int line = 0; line < lines; ++line)
                text += "page " + std::to_string(page) + ": the quick brown fox jumps over the lazy dog 0123456789\n";
            text += "\f";
        }
        return dir_.File("pages" + std::to_string(pages) + ".txt", text);
    }

    std::string Out() const { return Read(dir_ / ".run-out"); }
    std::string Err() const { return Read(dir_ / ".run-err"); }

    // A job's temporaries anywhere under the test's folder.
    std::vector<std::string> Temporaries() const { return qx::e2e::Temporaries(dir_.Path()); }

    Launch Host(std::vector<std::string> arguments) const
    {
        return qx::e2e::Command(QX_PRINT_HOST, std::move(arguments), dir_.Path(), root_);
    }

    qx::e2e::HostDirectory dir_{"telling"};
    qx::e2e::OpenToOthers open_{dir_};
    fs::path root_ = dir_ / "root";
};

// A picture's line waiting on a pipe its reader no longer reads: a signal still ends the job,
// with status 0 for the job is whole, and the pictures left are exactly those whose lines got
// into the pipe, the one whose line waits taken back with the partial ones. A reader that
// reads once the signal came gets the waiting line too, and keeps that picture. The signal
// comes as the host is about to write the line that finds the pipe full: its telling is under
// way, and its line waits from then on.
TEST_F(HostTelling, ALineOfPicturesWaitingOnAFullPipeEndsWithThePicturesListed)
{
    const std::vector<std::string> job = Small({"--port", "job.prn", "--png-pages", "pictures", Pages(3)});
    ASSERT_TRUE(ExitedWith(Ended(Start(job), 60s), 0)) << Err();
    const std::vector<std::string> said = Lines(Out());
    ASSERT_EQ(said.size(), 1u + 3 * 5) << Out();
    // "Printed", the first page's five pictures and two of the second's get out; the next waits.
    constexpr size_t kGetOut = 8;
    size_t room = 0;
    for (size_t line = 0; line < kGetOut; ++line)
        room += said[line].size() + 1;
    const std::set<std::string> waits = Listed({said[kGetOut]});
    ASSERT_EQ(waits.size(), 1u) << said[kGetOut];
    const std::pair<int, bool> cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGTERM, true}};
    for (const auto& [signal, reads] : cases) {
        SCOPED_TRACE(std::string(::strsignal(signal)) + (reads ? ", then read" : ", never read"));
        fs::remove_all(dir_ / "pictures");
        fs::remove(dir_ / "job.prn");
        ShortPipe pipe(room);
        Launch launch = Host(job);
        launch.outPipe = pipe.Writer();
        HoldBeforeWriting(launch, *waits.begin());
        const pid_t host = qx::e2e::Start(launch);
        ASSERT_TRUE(AwaitHeld(host)) << "never came to the line that waits: " << Err();
        EXPECT_TRUE(pipe.Full());
        ::kill(host, signal);
        // The reader reads what the pipe holds once the signal came and before the host goes
        // on: the waiting line then needs no more of the reader's time, however busy the
        // machine, only the host's own to finish it.
        std::string taken;
        if (reads) {
            taken = pipe.Taken();
            pipe.CloseWriter();
        }
        ::kill(host, SIGCONT);
        if (reads)
            taken += pipe.Taken(20s);
        const int status = Ended(host, 60s);
        if (!reads)
            taken = pipe.Taken();
        EXPECT_TRUE(ExitedWith(status, 0)) << status << " " << Err();
        const std::vector<std::string> lines = Lines(taken);
        ASSERT_LE(lines.size(), said.size()) << taken;
        EXPECT_TRUE(std::equal(lines.begin(), lines.end(), said.begin())) << taken;
        if (reads)
            EXPECT_GT(lines.size(), kGetOut) << "the waiting line was lost: " << taken;
        else
            EXPECT_EQ(lines.size(), kGetOut) << taken;
        EXPECT_EQ(NamesIn(dir_ / "pictures"), Listed(lines)) << taken;
        EXPECT_TRUE(fs::is_regular_file(dir_ / "job.prn"));
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    }
}

// Holds the terminal's output as Ctrl-S does, and returns once the terminal has taken the key:
// the newline typed after it is then read from the terminal's other side, where no one else
// reads.
void HoldOutput(int terminal)
{
    char name[128] = {};
    ASSERT_EQ(::ptsname_r(terminal, name, sizeof name), 0);
    const int other = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(other, 0) << name;
    EXPECT_EQ(::write(terminal, "\x13\n", 2), 2);
    pollfd typed{other, POLLIN, 0};
    EXPECT_EQ(::poll(&typed, 1, 60000), 1) << "the terminal never took the key";
    char newline = 0;
    EXPECT_EQ(::read(other, &newline, 1), 1);
    ::close(other);
}

// A job ended by a signal while its progress shows on a terminal leaves the line blank, so
// that the shell's prompt starts on a clean one; a terminal that holds its output (Ctrl-S),
// where the progress and any blanking wait, does not keep the signal from ending the job. The
// signal comes as the job is about to show page 3, page 2's line shown: where the terminal
// holds its output, that line waits from then on.
TEST_F(HostTelling, AnInterruptClearsTheProgressLine)
{
    const std::string text = Pages(100, 60);
    const std::pair<int, bool> cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGTERM, true}};
    for (const auto& [signal, held] : cases) {
        SCOPED_TRACE(std::string(::strsignal(signal)) + (held ? ", the terminal held" : ""));
        Launch launch = Host({"--quality", "best", "--port", "job.prn", text});
        launch.environment = {{"TERM", "dumb"}};
        HoldBeforeWriting(launch, "\rpage 3 of ");
        int terminal = -1;
        const pid_t host = qx::e2e::StartOnTerminal(launch, terminal);
        ASSERT_GT(host, 0);
        const bool atPage3 = AwaitHeld(host);
        if (atPage3 && held)
            HoldOutput(terminal);
        ::kill(host, signal);
        ::kill(host, SIGCONT);
        const std::string shown = qx::e2e::ReadTerminal(terminal, 60s);
        ::close(terminal);
        const int status = Ended(host, 60s);
        ASSERT_TRUE(atPage3) << shown;
        ASSERT_NE(shown.find("\rpage 2 of "), std::string::npos) << shown;
        EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == signal) << status << " " << shown;
        if (!held) {
            EXPECT_EQ(Screen(shown), std::vector<std::string>{""}) << shown;
        }
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    }
}

// Whether the process is stopped (by a stop signal), as /proc tells.
bool Stopped(pid_t process)
{
    const std::string stat = Read("/proc/" + std::to_string(process) + "/stat");
    const size_t name = stat.rfind(')');
    return name != std::string::npos && stat.compare(name, 3, ") T") == 0;
}

// Ctrl-Z stops a job with its progress line blank, the "^Z" the terminal echoes after it too,
// so that the shell's word on the stopped job starts on a clean line; once the job goes on (as
// fg has it), the line it showed is drawn again, and an interrupt then ends it with the line
// blank. The job prints into a FIFO the test opens and never reads: it waits there, its line
// shown, for as long as the test takes.
TEST_F(HostTelling, AStopFromTheTerminalClearsTheProgressLineUntilTheJobGoesOn)
{
    ASSERT_EQ(::mkfifo((dir_ / "printer.fifo").c_str(), 0600), 0);
    const int reader = ::open((dir_ / "printer.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    Launch launch = Host({"--quality", "best", "--port", "printer.fifo", Pages(100, 60)});
    launch.environment = {{"TERM", "dumb"}};
    int terminal = -1;
    const pid_t shell = qx::e2e::StartAsForegroundJob(launch, terminal);
    ASSERT_GT(shell, 0);
    std::string shown;
    // Reads what the terminal shows until `done` holds; false once the job's side is closed, or
    // after a minute.
    const auto readUntil = [&](const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            pollfd ready{terminal, POLLIN, 0};
            if (::poll(&ready, 1, 10) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(terminal, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            shown.append(buffer, static_cast<size_t>(got));
        }
        return true;
    };
    const auto key = [&](char pressed) { EXPECT_EQ(::write(terminal, &pressed, 1), 1); };

    ASSERT_TRUE(readUntil([&] { return shown.find("\rpage 1 of ") != std::string::npos; })) << shown;
    const pid_t job = ::tcgetpgrp(terminal);
    ASSERT_GT(job, 0);
    key('\x1a');
    // The job blanks its line, and the "^Z" after it, and then stops: nothing it writes before
    // it stops comes after the blank.
    ASSERT_TRUE(readUntil([&] {
        return shown.find("^Z") != std::string::npos && Screen(shown) == std::vector<std::string>{""};
    })) << shown;
    ASSERT_TRUE(readUntil([&] { return Stopped(job); })) << shown;
    EXPECT_EQ(Screen(shown), std::vector<std::string>{""}) << shown;
    // "\rpage 1 of 200", the line shown when the job stopped.
    const size_t line = shown.rfind("\rpage ");
    const size_t of = shown.find(" of ", line);
    ASSERT_NE(of, std::string::npos) << shown;
    const std::string stoppedOn = shown.substr(line, shown.find_first_not_of("0123456789", of + 4) - line);

    const size_t stoppedAt = shown.size();
    ASSERT_EQ(::kill(-job, SIGCONT), 0);
    ASSERT_TRUE(readUntil([&] { return shown.size() >= stoppedAt + stoppedOn.size(); })) << shown;
    EXPECT_EQ(shown.substr(stoppedAt, stoppedOn.size()), stoppedOn) << "the line was not drawn again: " << shown;
    key('\x03');
    readUntil([] { return false; });
    ::close(terminal);
    ::close(reader);
    const int status = Ended(shell, 60s);
    EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status << " " << shown;
    EXPECT_EQ(Screen(shown), std::vector<std::string>{""}) << shown;
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// A file to print, or the job's file, under a picture's name in the pictures' folder is
// refused at once, however long another program holds that folder: neither needs it.
TEST_F(HostTelling, RefusalsThatNeedNoFolderDoNotWaitForIt)
{
    fs::create_directories(dir_ / "pictures");
    dir_.Png("pictures/page1.png", qx::print::RgbImage{8, 8, std::vector<uint8_t>(8 * 8 * 3, 200)});
    const FolderLock held(dir_ / "pictures");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"pictures/page1.png"}, "the page pictures would replace pictures/page1.png, a file being printed: give "
                                 "--png-pages another folder"},
        {{"--port", "pictures/page2.png", "notes.txt"},
         "the page pictures would replace " + (dir_ / "pictures" / "page2.png").string() + ", the file the job is written to: give --png-pages "
         "another folder, or --port another file"},
    };
    for (const auto& [options, words] : cases) {
        SCOPED_TRACE(words);
        std::vector<std::string> arguments = Small({"--png-pages", "pictures"});
        arguments.insert(arguments.end(), options.begin(), options.end());
        const pid_t host = Start(arguments, {{"QX_FOLDER_WAIT_MS", "60000"}});
        EXPECT_TRUE(ExitedWith(Ended(host, 30s), 1)) << Err();
        EXPECT_EQ(Err(), "qxprint: " + words + "\n");
        EXPECT_EQ(NamesIn(dir_ / "pictures"), std::set<std::string>{"page1.png"});
    }
}

// A picture folder that cannot be made (a loop of links, a link to nothing) is named in the
// host's words, with what to do, and nothing is printed.
TEST_F(HostTelling, APictureFolderThatCannotBeMadeSaysWhatIsSo)
{
    dir_.File("afile", "a file, not a folder\n");
    fs::create_symlink("loop", dir_ / "loop");
    fs::create_symlink("afile/x", dir_ / "nowhere");
    const std::string cannotMake = "qxprint: cannot make the folder ";
    const std::pair<std::string, std::string> cases[] = {
        {"loop", cannotMake + "\"loop\" for the page pictures: its name leads into a loop of symbolic links that "
                              "never ends: mend the links, or give --png-pages another folder\n"},
        {"loop/pictures", cannotMake + "\"loop/pictures\" for the page pictures: its name leads into a loop of "
                                       "symbolic links that never ends: mend the links, or give --png-pages another "
                                       "folder\n"},
        {"nowhere", cannotMake + "\"nowhere\" for the page pictures: \"nowhere\" is a link that leads to nothing: "
                                 "mend the link, or give --png-pages another folder\n"},
        {"nowhere/pictures", cannotMake + "\"nowhere/pictures\" for the page pictures: \"nowhere\" is a link that "
                                          "leads to nothing: mend the link, or give --png-pages another folder\n"},
    };
    for (const auto& [folder, words] : cases) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(ExitedWith(Ended(Start(Small({"--port", "job.prn", "--png-pages", folder, "notes.txt"})), 60s), 1));
        EXPECT_EQ(Err(), words);
        EXPECT_FALSE(fs::exists(dir_ / "job.prn"));
    }

}

// A picture folder one may write in but not read, whose earlier pictures cannot be found, is
// named in the host's words; as root the host runs as nobody, for whom it is so.
TEST_F(HostTelling, APictureFolderThatCannotBeReadSaysWhatIsSo)
{
    if (const qx::e2e::ProgramForOthers& host = qx::e2e::ForOthers(QX_PRINT_HOST); host.path.empty())
        GTEST_SKIP() << host.whyNot;
    fs::create_directories(dir_ / "blind");
    fs::create_directories(dir_ / "mine");
    if (::geteuid() == 0) {
        for (const fs::path& own : {root_, dir_ / "blind", dir_ / "mine"})
            ASSERT_EQ(::chown(own.c_str(), kNobody, kNobody), 0);
    }
    ::chmod((dir_ / "blind").c_str(), 0300);
    const pid_t host = Start(Small({"--port", "mine/job.prn", "--png-pages", "blind", "notes.txt"}), {}, true);
    const int status = Ended(host, 60s);
    ::chmod((dir_ / "blind").c_str(), 0700);
    if (ExitedWith(status, 126))
        GTEST_SKIP() << "cannot run as another user";
    EXPECT_TRUE(ExitedWith(status, 1));
    EXPECT_EQ(Err(), "qxprint: cannot read the folder \"blind\" for the page pictures: you are not allowed to read "
                     "what is in it: ask its owner to let you, or give --png-pages another folder\n");
    EXPECT_FALSE(fs::exists(dir_ / "mine" / "job.prn"));
}

} // namespace
