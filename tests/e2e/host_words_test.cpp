// The print host's own words where the system refuses it a file or a place, where a text file
// holds a control character, where a person types another spelling of an option, and where
// the job would pour into a terminal: each says what is so and what to do, and none carries
// the system's text.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/program_for_others.h"
#include "tools/qxprint/print_host.h"

namespace {

namespace fs = std::filesystem;

using qx::e2e::HostRun;
using qx::e2e::kNobody;
using qx::e2e::Launch;
using qx::e2e::Read;
using qx::e2e::RunHost;

// How a run of the host as a process of its own ended: its status and all it said.
struct Ran {
    int status = -1;
    std::string said;
};

void SaysNoSystemText(const std::string& said)
{
    for (int error = 1; error < 256; ++error) {
        if (::strerrorname_np(error) == nullptr)
            continue;
        EXPECT_EQ(said.find(std::strerror(error)), std::string::npos) << said;
    }
}

void SaysInOneLine(const HostRun& run, const std::string& words)
{
    EXPECT_EQ(run.status, qx::print::kFailed);
    EXPECT_NE(run.err.find(words), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    SaysNoSystemText(run.err);
}

class HostWords : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root_);
        fs::create_directories(dir_ / "locked");
        fs::create_directories(dir_ / "shut");
        dir_.File("locked/notes.txt", "behind a door\n");
        dir_.File("afile", "a file, not a folder\n");
        fs::create_symlink("loop", dir_ / "loop");
        fs::create_directory_symlink("round", dir_ / "round");
        fs::create_directories(Temporary());
    }
    void TearDown() override
    {
        ::chmod((dir_ / "locked").c_str(), 0755);
        ::chmod((dir_ / "shut").c_str(), 0755);
    }

    // A folder no one but its owner may enter, and one no one but its owner may write in:
    // the owner is root, who runs the test, or the person running it, who then loses the right.
    void CloseFolders()
    {
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(root_.c_str(), kNobody, kNobody), 0);
            ::chmod((dir_ / "locked").c_str(), 0700);
        } else {
            ::chmod((dir_ / "locked").c_str(), 0);
            ::chmod((dir_ / "shut").c_str(), 0555);
        }
    }

    // The host in the test's folder with a machine root of its own, as nobody when the test
    // runs as root: standard output into a file (Out()), standard error read. Given a home, the
    // host has no QX_ROOT and keeps its files there, its temporary folder Temporary().
    Ran RunAlone(std::vector<std::string> arguments, bool asNobody = false,
                 const std::optional<std::string>& home = std::nullopt)
    {
        Launch launch = Host(std::move(arguments));
        if (asNobody)
            qx::e2e::AsNobody(launch, QX_PRINT_HOST);
        if (home)
            launch.environment = {{"QX_ROOT", std::nullopt},
                                  {"XDG_STATE_HOME", std::nullopt},
                                  {"HOME", *home},
                                  {"TMPDIR", Temporary().string()}};
        const qx::e2e::ProcessRun run = qx::e2e::RunProcess(launch);
        return {run.status, run.err};
    }

    // The host with a terminal for its standard streams: all that came to the terminal.
    Ran RunOnATerminal(std::vector<std::string> arguments)
    {
        const qx::e2e::ProcessRun run = qx::e2e::RunOnTerminal(Host(std::move(arguments)));
        return {run.status, run.out};
    }

    std::string Out() const { return Read(dir_ / ".out"); }
    static std::vector<std::string> Names(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    fs::path Temporary() const { return dir_ / "tmp"; }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
    static std::vector<std::string_view> Small(std::vector<std::string_view> more)
    {
        more.insert(more.begin(), std::begin(qx::e2e::kSmallPage), std::end(qx::e2e::kSmallPage));
        return more;
    }

    qx::e2e::HostDirectory dir_{"words"};
    qx::e2e::OpenToOthers open_{dir_};
    fs::path root_ = dir_ / "root";

private:
    Launch Host(std::vector<std::string> arguments) const
    {
        Launch launch = qx::e2e::Command(QX_PRINT_HOST, std::move(arguments), dir_.Path(), root_);
        launch.outFile = ".out";
        launch.errFile = ".err";
        return launch;
    }
};

// A file to print that the system will not open is named with what is so: a loop of links,
// at the file or on its way, a file where a folder should be, a name too long, no file.
TEST_F(HostWords, AFileThatCannotBeReadSaysWhatIsSo)
{
    const std::string longName = Path(std::string(300, 'n') + ".txt");
    const std::pair<std::string, std::string> cases[] = {
        {Path("loop"), "cannot read " + Path("loop") +
                           ": its name leads into a loop of symbolic links that never ends: mend the links, or name "
                           "the file itself"},
        {Path("round/notes.txt"), "cannot read " + Path("round/notes.txt") + ": its name leads into a loop"},
        {Path("afile/notes.txt"), "cannot read " + Path("afile/notes.txt") + ": " + Quoted(Path("afile")) +
                                      " on its way is a file, not a folder: check the name"},
        {longName, "its name is longer than the system takes (255 bytes a part, 4095 in all): check the name"},
        {Path("gone.txt"), "cannot read " + Path("gone.txt") + ": no such file: check the name"},
    };
    for (const auto& [file, words] : cases) {
        SCOPED_TRACE(words);
        SaysInOneLine(RunHost(Small({file, "--port", Path("job.prn")})), words);
        EXPECT_FALSE(fs::exists(dir_ / "job.prn"));
    }
}

// A file in a folder the person may not enter, and one they may not read, say which and
// whom to ask.
TEST_F(HostWords, AFileYouMayNotReadSaysWhoToAsk)
{
    if (const qx::e2e::ProgramForOthers& host = qx::e2e::ForOthers(QX_PRINT_HOST); host.path.empty())
        GTEST_SKIP() << host.whyNot;
    CloseFolders();
    dir_.File("secret.txt", "not for you\n");
    ::chmod(Path("secret.txt").c_str(), 0);
    const std::pair<std::string, std::string> cases[] = {
        {Path("locked/notes.txt"), "cannot read " + Path("locked/notes.txt") + ": you are not allowed to enter the "
                                       "folder " + Quoted(Path("locked")) +
                                       ": ask its owner to let you in, or to give you a copy of the file"},
        {"secret.txt", "cannot read secret.txt: you are not allowed to read it: ask its owner to let you, or to give "
                       "you a copy"},
    };
    for (const auto& [file, words] : cases) {
        SCOPED_TRACE(words);
        const Ran run = RunAlone({"--paper", "A6 Card", file}, true);
        if (run.status == 126)
            GTEST_SKIP() << "cannot run as another user";
        EXPECT_EQ(run.status, qx::print::kFailed);
        EXPECT_NE(run.said.find(words), std::string::npos) << run.said;
        SaysNoSystemText(run.said);
    }
}

// A port the system will not write is named in the host's words, with the cause it has: a
// file where a folder should be, a name too long, a folder of the system's own that takes no
// new files, a loop of links; and so is a picture folder there.
TEST_F(HostWords, APortThatCannotBeWrittenSaysWhatIsSo)
{
    const std::string text = dir_.File("notes.txt", "text\n");
    const std::string longName = Path(std::string(300, 'n') + ".prn");
    const std::string inProc = "cannot write the job in \"/proc\": the system makes all that is in it, and it takes "
                               "no new files: give --port another place";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--port", Path("afile/x.prn")}, "cannot write the job to " + Quoted(Path("afile/x.prn")) + ": " +
                                              Quoted(Path("afile")) +
                                              " on its way is a file, not a folder: give --port another place"},
        {{"--port", longName}, "cannot write the job to " + Quoted(longName) +
                                   ": its name is longer than the system takes (255 bytes a part, 4095 in all): "
                                   "shorten it, or give --port another place"},
        {{"--port", "/proc/version"}, inProc},
        {{"--port", "/proc/qxprint.prn"}, inProc},
        {{"--port", Path("loop")}, "cannot write the job to " + Quoted(Path("loop")) +
                                       ": its name leads into a loop of symbolic links that never ends: mend the "
                                       "links, or give --port another place"},
        {{"--port", Path("round/x.prn")}, "its name leads into a loop of symbolic links"},
        {{"--port", Path("afile") + "/"}, "the port " + Quoted(Path("afile") + "/") + " names " + Quoted(Path("afile")) +
                                              " as a folder, and it is a file: give --port " + Quoted(Path("afile")) +
                                              " without the \"/\" to replace that file, or give --port another place"},
        {{"--port", Path("job.prn"), "--png-pages", "/proc/pages"},
         "cannot write page pictures in \"/proc\": the system makes all that is in it, and it takes no new files: "
         "give --png-pages another folder"},
    };
    for (const auto& [options, words] : cases) {
        SCOPED_TRACE(words);
        std::vector<std::string_view> arguments = Small({text});
        arguments.insert(arguments.end(), options.begin(), options.end());
        SaysInOneLine(RunHost(arguments), words);
    }
    EXPECT_FALSE(fs::exists(dir_ / "job.prn"));
    EXPECT_EQ(Read(dir_ / "afile"), "a file, not a folder\n");
}

// A port in a folder the person may not enter, or may not write in, says which.
TEST_F(HostWords, APortYouMayNotWriteSaysWhichFolder)
{
    if (const qx::e2e::ProgramForOthers& host = qx::e2e::ForOthers(QX_PRINT_HOST); host.path.empty())
        GTEST_SKIP() << host.whyNot;
    CloseFolders();
    const std::string text = dir_.File("notes.txt", "text\n");
    const std::pair<std::string, std::string> cases[] = {
        {Path("locked/x.prn"), "cannot write the job to " + Quoted(Path("locked/x.prn")) +
                                   ": you are not allowed to enter the folder " + Quoted(Path("locked")) +
                                   ": give --port another place"},
        {Path("shut/x.prn"), "cannot write the job in " + Quoted(Path("shut")) +
                                 ": you are not allowed to write there: give --port another place"},
    };
    for (const auto& [port, words] : cases) {
        SCOPED_TRACE(words);
        const Ran run = RunAlone({"--paper", "A6 Card", text, "--port", port}, true);
        if (run.status == 126)
            GTEST_SKIP() << "cannot run as another user";
        EXPECT_EQ(run.status, qx::print::kFailed);
        EXPECT_NE(run.said.find(words), std::string::npos) << run.said;
        SaysNoSystemText(run.said);
    }
}

// A picture an earlier job marked, which the person may no longer read, is named as such,
// with the command that lets it be read, the file named: whether it carries the mark cannot be
// seen, and it stays.
TEST_F(HostWords, APictureYouMayNotReadSaysSo)
{
    if (const qx::e2e::ProgramForOthers& host = qx::e2e::ForOthers(QX_PRINT_HOST); host.path.empty())
        GTEST_SKIP() << host.whyNot;
    const bool asNobody = ::geteuid() == 0;
    const fs::path pictures = dir_ / "pictures";
    fs::create_directories(pictures);
    qx::e2e::WriteEarlierPicture(pictures / "page1.png");
    ASSERT_EQ(::chmod((pictures / "page1.png").c_str(), 0), 0);
    if (asNobody) {
        for (const fs::path& theirs : {root_, pictures, pictures / "page1.png"})
            ASSERT_EQ(::chown(theirs.c_str(), kNobody, kNobody), 0);
    }
    const std::string text = dir_.File("notes.txt", "text\n");
    const Ran run =
        RunAlone({"--paper", "A6 Card", text, "--port", "pictures/job.prn", "--png-pages", "pictures"}, asNobody);
    if (run.status == 126)
        GTEST_SKIP() << "cannot run as another user";
    EXPECT_EQ(run.status, qx::print::kFailed);
    EXPECT_EQ(run.said, "qxprint: pictures/page1.png has a page picture's name, and is a file of yours that you may "
                        "not read, so whether qxprint marked it as its page picture cannot be seen: page pictures are "
                        "written only where every file of such a name is a picture of an earlier job, which the job "
                        "removes: let yourself read it (chmod u+r pictures/page1.png), move it elsewhere or remove it, "
                        "or give --png-pages "
                        "another folder\n");
    EXPECT_EQ(Names(pictures), std::vector<std::string>{"page1.png"});
}

// A home where the machine's files cannot be kept says why in words, and what to do: a folder
// of the system's own that takes no new ones, a file where a folder must be.
TEST_F(HostWords, AHomeWhereNoFolderCanBeMadeSaysWhatToDo)
{
    const std::string text = dir_.File("notes.txt", "text\n");
    fs::create_directories(dir_ / "home");
    dir_.File("home/.local", "a file, not a folder\n");
    const std::string home = Path("home");
    const std::pair<std::string, std::string> cases[] = {
        {"/proc", "\"/proc/.local\" cannot be made: the system makes all that is in \"/proc\", and it takes no new "
                  "folders"},
        {home, Quoted(home + "/.local") + " is not a directory"},
    };
    for (const auto& [in, words] : cases) {
        SCOPED_TRACE(in);
        const Ran run = RunAlone({"--paper", "A6 Card", text, "--port", Path("job.prn")}, false, in);
        EXPECT_EQ(run.status, qx::print::kFailed);
        EXPECT_EQ(run.said, "qxprint: cannot keep the machine's files in " + Quoted(in + "/.local/state/qx") +
                                " (QX_ROOT is not set): " + words + "; set QX_ROOT to a directory of your own\n");
        SaysNoSystemText(run.said);
    }
    EXPECT_FALSE(fs::exists(dir_ / "job.prn"));
}

// The help needs no machine root: without a home, in a home where none can be made, and in a
// home that has none yet, it is said whole, and nothing is made in the home or the temporary
// folder.
TEST_F(HostWords, TheHelpMakesNothing)
{
    fs::create_directories(dir_ / "empty-home");
    for (const std::string& home : {Path("no-home"), std::string("/proc"), Path("empty-home")}) {
        SCOPED_TRACE(home);
        const Ran run = RunAlone({"--help"}, false, home);
        EXPECT_EQ(run.status, 0) << run.said;
        EXPECT_EQ(run.said, "");
        EXPECT_NE(Out().find("QX5 media types and qualities:\n  \"Plain Paper\""), std::string::npos) << Out();
        EXPECT_EQ(Names(Temporary()), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(Path("no-home")));
        EXPECT_EQ(Names(dir_ / "empty-home"), std::vector<std::string>{});
    }
}

// A control character is placed as an editor shows it: by its line, and its place in the
// line counted in characters, both from 1, after a byte-order mark that is no character.
TEST_F(HostWords, AControlCharacterIsPlacedByLineAndCharacter)
{
    const std::pair<std::string, std::string> cases[] = {
        {"abc\x1b", "(control character 27 at line 1, character 4)"},
        {"\x1b[1mbold", "(control character 27 at line 1, character 1)"},
        {"one\ntwo\r\nthree\rfo\x07", "(control character 7 at line 4, character 3)"},
        {"\xEF\xBB\xBF\xC3\xA9\xF0\x9F\x98\x80x\x01", "(control character 1 at line 1, character 4)"},
        {"tab\there\n\f\x1b", "(control character 27 at line 2, character 2)"},
    };
    for (const auto& [bytes, words] : cases) {
        SCOPED_TRACE(words);
        const std::string file = dir_.File("esc.txt", bytes);
        SaysInOneLine(RunHost(Small({file, "--port", Path("job.prn")})),
                      file + " is not text " + words +
                          ": print it from the program that made it, or remove that character");
    }
}

// Pictures are read back from a job file: a job going to a device, a FIFO or standard output
// is refused them with the way to have both.
TEST_F(HostWords, PicturesOfAJobNotInAFileSayHowToHaveThem)
{
    const std::string text = dir_.File("notes.txt", "text\n");
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    const std::string way = ": give --port a file to have the job there with its pictures, then send that file to the "
                            "printer";
    for (const std::string& port : {std::string("/dev/null"), Path("fifo")}) {
        SCOPED_TRACE(port);
        SaysInOneLine(RunHost(Small({text, "--port", port, "--png-pages", Path("pages")})),
                      "--png-pages reads the job back from its file, but the job goes to " + Quoted(port) + way);
    }
    const Ran run = RunAlone({"--paper", "A6 Card", text, "--port", "-", "--png-pages", Path("pages")});
    EXPECT_EQ(run.status, qx::print::kFailed);
    EXPECT_EQ(run.said, "qxprint: --png-pages reads the job back from its file, but the job goes to standard output" +
                            way + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "pages"));
}

// The American spellings of the colour choices are not options, and name the ones that are.
TEST_F(HostWords, OtherSpellingsOfTheColourChoicesNameTheirOptions)
{
    const std::pair<std::string_view, std::string> cases[] = {
        {"--color", "qxprint: unknown option --color: for colour, give --colour\n"},
        {"--gray", "qxprint: unknown option --gray: for shades of grey, give --grey\n"},
        {"--gray=yes", "qxprint: unknown option --gray: for shades of grey, give --grey\n"},
    };
    for (const auto& [option, words] : cases) {
        const HostRun run = RunHost({option, "notes.txt"});
        EXPECT_EQ(run.status, qx::print::kBadCommandLine);
        EXPECT_EQ(run.err, words);
    }
}

// Standard output that is a terminal takes no job, by any of its names: the person reads one
// line that says where to send it instead, and no printer byte.
TEST_F(HostWords, StandardOutputOnATerminalTakesNoJob)
{
    const std::string text = dir_.File("notes.txt", "text\n");
    for (const std::string port : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(port);
        const Ran run = RunOnATerminal({"--paper", "A6 Card", "--quality", "draft", text, "--port", port});
        EXPECT_EQ(run.status, qx::print::kFailed);
        EXPECT_EQ(run.said, "qxprint: standard output is a terminal, which would show the job as printer bytes: give "
                            "--port a file, or send standard output to a program or a file\r\n");
    }
}

// A terminal named as the port takes no job either, in the same words: a pseudo-terminal gets
// no printer byte, and the host's own terminal by the name /dev/tty shows only the refusal.
TEST_F(HostWords, ATerminalNamedAsThePortTakesNoJob)
{
    const std::string text = dir_.File("notes.txt", "text\n");
    const auto refusal = [](const std::string& port) {
        return "the port " + Quoted(port) +
               " is a terminal, which would show the job as printer bytes: give --port a file, or a printer's device";
    };
    int controller = -1;
    int terminal = -1;
    ASSERT_EQ(::openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
    const std::string name = ::ttyname(terminal);
    SaysInOneLine(RunHost(Small({text, "--port", name})), refusal(name));
    pollfd ready{controller, POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 0), 0) << "printer bytes reached the terminal";
    ::close(terminal);
    ::close(controller);

    const Ran run = RunOnATerminal({"--paper", "A6 Card", "--quality", "draft", text, "--port", "/dev/tty"});
    EXPECT_EQ(run.status, qx::print::kFailed);
    EXPECT_EQ(run.said, "qxprint: " + refusal("/dev/tty") + "\r\n");
}

// The help says how to have pictures of a job for a device, and that a terminal takes no job.
TEST_F(HostWords, TheHelpSaysWhereJobsWithPicturesAndJobsOnStandardOutputGo)
{
    const HostRun run = RunHost({"--help"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string text;
    for (const char c : run.out)
        if (!(std::isspace(static_cast<unsigned char>(c)) && (text.empty() || text.back() == ' ')))
            text += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    for (const char* says : {"or - for standard output; without --port, a new file in the spool's job directory "
                             "(standard output that is a terminal is refused)",
                             "They are read back from the job's file: for a job to a device, a FIFO or standard "
                             "output, print to a file with --png-pages, then send that file to the printer"})
        EXPECT_NE(text.find(says), std::string::npos) << says << "\n" << run.out;
}

} // namespace
