// The job once it is written: its folder swapped for a link to the person's own folder (as
// another user may swap their folder in /tmp) before the host looks at the job again. The
// host counts, pictures, hands over and removes the file it wrote, never what the name leads
// to by then, and says so.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/spool/spool_admin.h"
#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_run.h"
#include "tools/qxprint/print_host.h"

namespace {

namespace fs = std::filesystem;

using qx::e2e::FileBytes;
using qx::e2e::FileNamesIn;
using qx::e2e::HostRun;
using qx::e2e::RunHost;

// Runs `then` with each job's file as soon as it is whole, for as long as it is held.
class OnceWritten {
public:
    explicit OnceWritten(std::function<void(const fs::path&)> then) { qx::spool::SetCommittedHookForTests(std::move(then)); }
    ~OnceWritten() { qx::spool::SetCommittedHookForTests({}); }
    OnceWritten(const OnceWritten&) = delete;
    OnceWritten& operator=(const OnceWritten&) = delete;
};

std::vector<uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// A job that sets the printer up and prints no page.
constexpr std::string_view kNoPage = "\033%-12345X@PJL ENTER LANGUAGE=PCL3GUI\n\033E\033%-12345X";

class HostWrittenJob : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::e2e::DrawTextAsGlyphs(); }

    HostRun Print(const std::vector<std::string_view>& more) const
    {
        std::vector<std::string_view> arguments(std::begin(qx::e2e::kSmallPage), std::end(qx::e2e::kSmallPage));
        arguments.push_back(text_);
        arguments.insert(arguments.end(), more.begin(), more.end());
        return RunHost(arguments);
    }

    // The folder `shared` moved aside and a link to the person's folder put in its place.
    void SwapForLink() const
    {
        fs::rename(shared_, moved_);
        fs::create_directory_symlink(mine_, shared_);
    }

    qx::e2e::HostDirectory dir_{"written"};
    const std::string text_ = dir_.File("note.txt", "written\n");
    const fs::path shared_ = dir_ / "shared";
    const fs::path moved_ = dir_ / "shared.moved";
    const fs::path mine_ = dir_ / "mine";
};

// The job file's folder swapped once the job is written, the person's own file of the job's
// name in the folder the link leads to (another job of two pages, or a text): the host counts
// and pictures the job it wrote, leaves the person's file as it was, and says that the name no
// longer leads to the job.
TEST_F(HostWrittenJob, AJobWhoseFolderIsSwappedIsCountedAndPicturedAsWritten)
{
    const fs::path reference = dir_ / "reference";
    ASSERT_EQ(Print({"--port", (dir_ / "reference.prn").string(), "--png-pages", reference.string()}).status, 0);
    fs::create_directories(mine_);
    ASSERT_EQ(RunHost({"--paper", "A6 Card", "--quality", "draft", "--port", (mine_ / "job.prn").string(),
                       dir_.File("two.txt", "theirs\n\fand more\n")})
                  .status,
              0);
    const std::vector<uint8_t> twoPages = FileBytes(mine_ / "job.prn");
    for (const std::vector<uint8_t>& persons : {twoPages, Bytes("the person's own words\n")}) {
        SCOPED_TRACE(persons.size());
        std::ofstream(mine_ / "job.prn", std::ios::binary)
            .write(reinterpret_cast<const char*>(persons.data()), static_cast<std::streamsize>(persons.size()));
        fs::create_directories(shared_);
        const fs::path pictures = dir_ / "pictures";
        const fs::path port = shared_ / "job.prn";
        HostRun run;
        {
            const OnceWritten swap([&](const fs::path&) { SwapForLink(); });
            run = Print({"--port", port.string(), "--png-pages", pictures.string()});
        }
        EXPECT_EQ(run.status, qx::print::kFailed);
        EXPECT_EQ(run.err, "qxprint: the job was written, but \"" + port.string() +
                               "\" no longer leads to it: that file, or a folder on its way, was moved or replaced "
                               "while the job was written, and what the name leads to now is left as it is: print "
                               "again, and leave the port in place until the job is done\n");
        EXPECT_NE(run.out.find("Printed 1 page on the QX7.\n"), std::string::npos) << run.out;
        EXPECT_EQ(FileBytes(mine_ / "job.prn"), persons) << "the person's file was touched";
        EXPECT_EQ(FileNamesIn(mine_), std::set<std::string>{"job.prn"});
        EXPECT_EQ(qx::e2e::PagesOf(FileBytes(moved_ / "job.prn")).size(), 1u) << "the job stays where it was written";
        EXPECT_EQ(FileNamesIn(pictures), FileNamesIn(reference));
        for (const std::string& name : FileNamesIn(reference))
            EXPECT_TRUE(FileBytes(pictures / name) == FileBytes(reference / name)) << name << " is not the job's";
        fs::remove(shared_);
        fs::remove_all(moved_);
        fs::remove_all(pictures);
    }
}

// A job the driver made no page of is removed where it was written, by its name in the folder
// it was made in, and nothing of the person's where its path leads by then.
TEST_F(HostWrittenJob, AJobOfNoPageIsRemovedWhereItWasWritten)
{
    fs::create_directories(mine_);
    const std::vector<uint8_t> persons = Bytes("the person's own words\n");
    dir_.File("mine/job.prn", "the person's own words\n");
    fs::create_directories(shared_);
    HostRun run;
    {
        const OnceWritten emptyThenSwap([&](const fs::path& job) {
            std::ofstream(job, std::ios::binary | std::ios::trunc) << kNoPage;
            SwapForLink();
        });
        run = Print({"--port", (shared_ / "job.prn").string()});
    }
    EXPECT_EQ(run.status, qx::print::kFailed);
    EXPECT_EQ(run.err, "qxprint: the job failed: the driver made no page of it\n");
    EXPECT_EQ(FileBytes(mine_ / "job.prn"), persons);
    EXPECT_EQ(FileNamesIn(moved_), std::set<std::string>{});
}

// A FIFO's folder swapped once a program has read the job: the host has nothing to read back
// or remove, and the file the FIFO's name leads to by then is left as it is.
TEST_F(HostWrittenJob, AFifoWhoseFolderIsSwappedLeavesWhatItsNameLeadsTo)
{
    fs::create_directories(mine_);
    fs::create_directories(shared_);
    const fs::path fifo = shared_ / "printer";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    dir_.File("mine/printer", "the person's own words\n");
    std::vector<uint8_t> read;
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        uint8_t buffer[4096];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            read.insert(read.end(), buffer, buffer + got);
        ::close(fd);
    });
    HostRun run;
    {
        const OnceWritten swap([&](const fs::path&) { SwapForLink(); });
        run = Print({"--port", fifo.string()});
    }
    reader.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(qx::e2e::PagesOf(read).size(), 1u);
    EXPECT_EQ(FileBytes(mine_ / "printer"), Bytes("the person's own words\n"));
}

// A job for standard output is written in the spool and handed over from there: one moved
// aside there meanwhile and its name taken by another file is handed over as written, and
// neither is removed: what has its name is not the job, and is told of.
TEST_F(HostWrittenJob, AJobForStandardOutputIsHandedOverAsWritten)
{
    fs::path taken;
    HostRun run;
    {
        const OnceWritten replace([&](const fs::path& job) {
            taken = job;
            fs::rename(job, job.string() + ".moved");
            std::ofstream(job) << "the person's own words\n";
        });
        run = Print({"--port", "-"});
    }
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(qx::e2e::PagesOf(Bytes(run.out)).size(), 1u);
    EXPECT_EQ(FileBytes(taken), Bytes("the person's own words\n"));
    EXPECT_NE(run.err.find("qxprint: note: the job's file in the spool, \"" + taken.string() +
                           "\", was moved or replaced once it was written, so it was not removed: what has that name "
                           "now is left as it is\n"),
              std::string::npos)
        << run.err;
    fs::remove(taken);
    fs::remove(taken.string() + ".moved");
}

} // namespace
