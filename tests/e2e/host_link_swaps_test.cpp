// Another user's entry swapped for their link to the person's own folder right after a port's
// or the pictures folder's name has been judged, as another user racing the host could do
// wherever the system's guard of shared folders is off: what was judged is what is used, and
// nothing in the person's folder is written, made or removed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/spool/port_target.h"
#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_run.h"
#include "tools/qxprint/print_host.h"

namespace {

namespace fs = std::filesystem;

using qx::e2e::FileBytes;
using qx::e2e::FileNamesIn;
using qx::e2e::HostRun;

// The user racing the host, who neither runs the tests nor owns the person's folders.
constexpr uid_t kRacer = 65534;

// The folder the other user's entry lies in.
struct Place {
    const char* what;
    mode_t mode;
    uid_t owner;
    // Whether the link swapped in is one the rule follows once judged: the folder owner's.
    bool linkFollowed;
};

const Place kShared{"a shared sticky folder, where the link swapped in is refused when judged", 01777, 0, false};
const Place kTheirs{"the other user's own folder, where the link swapped in is followed when judged", 0755, kRacer,
                    true};

// Which judging of the name the swap follows: the host's check, then the spooler's taking up
// of the place the host judged, or the pictures' own as their folder is taken.
enum Judging { kChecked = 1, kTaken = 2 };

class HostLinkSwaps : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::e2e::DrawTextAsGlyphs(); }

    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root may give a folder and a link to another user";
        text_ = dir_.File("note.txt", "swapped\n");
        fs::create_directory(mine_);
        ASSERT_EQ(::chmod(mine_.c_str(), 0700), 0);
        std::ofstream(mine_ / "keep.txt") << "the person's file";
        std::ofstream(mine_ / "page1.png") << "the person's picture";
    }

    void TearDown() override { qx::spool::SetPortJudgedHookForTests({}); }

    // The other user's folder "race" in a folder of the place's kind, and their link "swap"
    // beside it to the person's folder.
    fs::path Race(const Place& place)
    {
        const fs::path folder = dir_ / ("place" + std::to_string(++places_));
        fs::create_directory(folder);
        EXPECT_EQ(::chmod(folder.c_str(), place.mode), 0);
        EXPECT_EQ(::chown(folder.c_str(), place.owner, static_cast<gid_t>(-1)), 0);
        const fs::path race = folder / "race";
        fs::create_directory(race);
        EXPECT_EQ(::chown(race.c_str(), kRacer, static_cast<gid_t>(-1)), 0);
        EXPECT_EQ(::chmod(race.c_str(), 0777), 0);
        fs::create_directory_symlink(mine_, folder / "swap");
        EXPECT_EQ(::lchown((folder / "swap").c_str(), kRacer, static_cast<gid_t>(-1)), 0);
        return race;
    }

    // "race" and "swap" trade places right after `name` is judged the `judging`-th time.
    void SwapWhenJudged(const fs::path& name, Judging judging, const fs::path& race)
    {
        judged_ = 0;
        swapped_ = false;
        qx::spool::SetPortJudgedHookForTests([this, name, judging, race](const fs::path& judged) {
            if (judged != name || ++judged_ != judging)
                return;
            const fs::path swap = race.parent_path() / "swap";
            swapped_ = ::renameat2(AT_FDCWD, race.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) == 0;
        });
    }

    HostRun Print(std::initializer_list<std::string_view> more)
    {
        std::vector<std::string_view> arguments(std::begin(qx::e2e::kSmallPage), std::end(qx::e2e::kSmallPage));
        arguments.push_back(text_);
        arguments.insert(arguments.end(), more);
        return qx::e2e::RunHost(arguments);
    }

    // The person's folder as it was: the same files, nothing made, nothing removed.
    void ExpectMineUntouched()
    {
        EXPECT_EQ(FileNamesIn(mine_), (std::set<std::string>{"keep.txt", "page1.png"}));
        const std::vector<uint8_t> picture = FileBytes(mine_ / "page1.png");
        EXPECT_EQ(std::string(picture.begin(), picture.end()), "the person's picture");
    }

    // Refused in one line, which says the name was replaced, and nothing written.
    static void ExpectToldReplaced(const HostRun& run, const fs::path& name)
    {
        EXPECT_EQ(run.status, qx::print::kFailed);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("\"" + name.string() + "\""), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("was replaced"), std::string::npos) << run.err;
    }

    qx::e2e::HostDirectory dir_{"swaps"};
    fs::path mine_ = dir_ / "mine";
    std::string text_;
    int places_ = 0;
    int judged_ = 0;
    bool swapped_ = false;
};

// A port folder swapped after the host's check or as the spooler takes it up takes no job,
// in the other user's folder or in the person's.
TEST_F(HostLinkSwaps, APortFolderSwappedOnceJudgedTakesNoJob)
{
    for (const Place& place : {kShared, kTheirs}) {
        for (const Judging judging : {kChecked, kTaken}) {
            SCOPED_TRACE(std::string(place.what) + (judging == kChecked ? ", after the check" : ", as it is taken"));
            const fs::path race = Race(place);
            SwapWhenJudged(race, judging, race);
            const HostRun run = Print({"--port", race.string()});
            ASSERT_TRUE(swapped_);
            ExpectToldReplaced(run, race);
            ExpectMineUntouched();
            EXPECT_TRUE(FileNamesIn(race.parent_path() / "swap").empty()) << "the job was begun after all";
        }
    }
}

// A pictures folder swapped after the host's check or as it is taken has no earlier picture
// removed and none written, and the job does not print.
TEST_F(HostLinkSwaps, APictureFolderSwappedOnceJudgedGetsNoPicture)
{
    for (const Place& place : {kShared, kTheirs}) {
        for (const Judging judging : {kChecked, kTaken}) {
            SCOPED_TRACE(std::string(place.what) + (judging == kChecked ? ", after the check" : ", as it is taken"));
            const fs::path race = Race(place);
            const fs::path port = dir_ / ("job" + std::to_string(places_) + ".prn");
            SwapWhenJudged(race, judging, race);
            const HostRun run = Print({"--port", port.string(), "--png-pages", race.string()});
            ASSERT_TRUE(swapped_);
            ExpectToldReplaced(run, race);
            ExpectMineUntouched();
            EXPECT_FALSE(fs::exists(port));
        }
    }
}

// The folder a port's file or a new pictures folder goes in, swapped once it is judged, keeps
// what is made in it (the pictures folder until the job ends without pictures), and the job
// says its name no longer leads there; a link another user
// planted in a shared folder is refused when the pictures judge the name anew after the host's
// check. The spooler judges no name anew: it writes where the host judged.
TEST_F(HostLinkSwaps, AFolderOnTheWaySwappedOnceJudgedKeepsWhatIsMadeInIt)
{
    const struct {
        const Place& place;
        Judging judging;
    } cases[] = {{kShared, kChecked}, {kShared, kTaken}, {kTheirs, kTaken}};
    for (const auto& c : cases) {
        for (const bool pictures : {false, true}) {
            SCOPED_TRACE(std::string(c.place.what) + (c.judging == kChecked ? ", after the check" : ", as it is taken") +
                         (pictures ? ", a new pictures folder" : ", a port file"));
            const fs::path race = Race(c.place);
            const fs::path judged = race.parent_path() / "swap";
            const fs::path name = race / (pictures ? "pictures" : "job.prn");
            const fs::path port = pictures ? dir_ / ("job" + std::to_string(places_) + ".prn") : name;
            SwapWhenJudged(name, c.judging, race);
            const HostRun run = pictures ? Print({"--port", port.string(), "--png-pages", name.string()})
                                         : Print({"--port", port.string()});
            ASSERT_TRUE(swapped_);
            ExpectMineUntouched();
            if (pictures && c.judging == kChecked) {
                EXPECT_EQ(run.status, qx::print::kFailed);
                EXPECT_NE(run.err.find("belongs to another user"), std::string::npos) << run.err;
                EXPECT_TRUE(FileNamesIn(judged).empty());
            } else if (pictures) {
                // Made where it was judged, and removed from there as the job ends without pictures.
                EXPECT_EQ(run.status, qx::print::kFailed);
                EXPECT_NE(run.err.find("pictures was moved or replaced while the page pictures were written"),
                          std::string::npos)
                    << run.err;
                EXPECT_TRUE(FileNamesIn(judged).empty());
            } else {
                EXPECT_GT(FileBytes(judged / "job.prn").size(), 1000u) << "the job goes where it was judged";
                EXPECT_EQ(run.status, qx::print::kFailed);
                EXPECT_NE(run.err.find("no longer leads to it"), std::string::npos) << run.err;
            }
        }
    }
}

// The port file, another user's in their own folder (which everyone may write, and which is
// not sticky), flipped after the host's check or as the spooler takes it up: for that user's
// link to the document being printed, as the rule of links lets them, or for a FIFO. The job
// is refused in words that say so, never replaces the document, and sends nothing into the
// FIFO.
TEST_F(HostLinkSwaps, APortFileFlippedOnceJudgedTakesNoJob)
{
    for (const bool fifo : {false, true}) {
        for (const Judging judging : {kChecked, kTaken}) {
            SCOPED_TRACE(std::string(fifo ? "a FIFO" : "a link to the document") +
                         (judging == kChecked ? ", after the check" : ", as it is taken"));
            const fs::path folder = dir_ / ("theirs" + std::to_string(++places_));
            fs::create_directory(folder);
            ASSERT_EQ(::chown(folder.c_str(), kRacer, static_cast<gid_t>(-1)), 0);
            ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
            const fs::path port = folder / "out.prn";
            std::ofstream(port) << "theirs";
            ASSERT_EQ(::chown(port.c_str(), kRacer, static_cast<gid_t>(-1)), 0);
            int reader = -1;
            judged_ = 0;
            swapped_ = false;
            qx::spool::SetPortJudgedHookForTests([&](const fs::path& name) {
                if (name != port || ++judged_ != judging)
                    return;
                fs::remove(port);
                if (fifo) {
                    swapped_ = ::mkfifo(port.c_str(), 0666) == 0;
                    // Room for the whole job, so that a job sent into it does not wait.
                    reader = ::open(port.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                    ::fcntl(reader, F_SETPIPE_SZ, 1 << 20);
                } else {
                    fs::create_symlink(text_, port);
                    swapped_ = ::lchown(port.c_str(), kRacer, static_cast<gid_t>(-1)) == 0;
                }
            });
            const HostRun run = Print({"--port", port.string()});
            ASSERT_TRUE(swapped_);
            EXPECT_EQ(run.status, qx::print::kFailed);
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_NE(run.err.find("\"" + port.string() + "\" was replaced by a " + (fifo ? "FIFO" : "link")),
                      std::string::npos)
                << run.err;
            EXPECT_EQ(run.err.find("lost the job"), std::string::npos) << run.err;
            const std::vector<uint8_t> text = FileBytes(text_);
            EXPECT_EQ(std::string(text.begin(), text.end()), "swapped\n") << "the document was replaced";
            EXPECT_EQ(FileNamesIn(folder), std::set<std::string>{"out.prn"});
            if (reader >= 0) {
                char byte = 0;
                EXPECT_LE(::read(reader, &byte, 1), 0) << "the job went into the FIFO";
                ::close(reader);
            }
        }
    }
}

} // namespace
