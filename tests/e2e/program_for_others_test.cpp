// The copies of a program made for runs as another user: what a test process killed outright
// leaves is removed by the next, and nothing else is, whatever PID namespace the process that
// still has a copy runs in; a copy is taken only from where no other user may change it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/changeable_by_others.h"
#include "tests/e2e/folders_of_runs.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/killed_maker.h"
#include "tests/e2e/program_for_others.h"

namespace {

namespace fs = std::filesystem;

using qx::e2e::ChangeableByOthers;
using qx::e2e::kNobody;
using qx::e2e::MakeFolderOfThisRun;
using qx::e2e::SweepFoldersOfEndedRuns;

constexpr char kCopies[] = "qxprint-for-others";

// A folder MakeFolderOfThisRun made, with a file in it, in a process then killed outright.
fs::path LeftByAKilledRun(const fs::path& in, const std::string& prefix)
{
    return qx::e2e::MadeByAKilledProcess([&] {
        const fs::path made = MakeFolderOfThisRun(in, prefix);
        std::ofstream(made / "qxprint") << "a copy";
        return made;
    });
}

class CopiesForOthers : public testing::Test {
protected:
    void SetUp() override { fs::permissions(dir_.Path(), fs::perms(0755)); }

    fs::path Folder(const std::string& name, fs::perms mode = fs::perms(0755)) const
    {
        fs::create_directories(dir_ / name);
        fs::permissions(dir_ / name, mode);
        return dir_ / name;
    }
    fs::path File(const std::string& name, fs::perms mode = fs::perms(0644)) const
    {
        const fs::path file = dir_.File(name, "bytes");
        fs::permissions(file, mode);
        return file;
    }

    qx::e2e::HostDirectory dir_{"copies"};
};

// The sweep removes the copies of runs that ended, each whole and no further than itself; the
// copy of a run still going, a folder named otherwise and what a link leads to stay.
TEST_F(CopiesForOthers, ACopyLeftByARunKilledOutrightIsRemovedByTheNext)
{
    const fs::path killed = LeftByAKilledRun(dir_.Path(), kCopies);
    ASSERT_TRUE(fs::exists(killed / "qxprint"));
    const fs::path outside = File("outside.txt");
    fs::create_directories(killed / "driver");
    fs::create_symlink(outside, killed / "driver" / "link-out");
    const fs::path running = MakeFolderOfThisRun(dir_.Path(), kCopies);
    ASSERT_FALSE(running.empty());
    std::ofstream(running / "qxprint") << "this run's copy";
    // A folder named as a copy, no one's hold on it: one whose maker was killed before it took
    // its hold.
    const fs::path unheld = Folder(std::string(kCopies) + "-abcdef.qxtest");
    std::ofstream(unheld / "qxprint") << "a copy";
    const fs::path kept = Folder("kept");
    std::ofstream(kept / "file") << "kept";
    const fs::path link = dir_ / (std::string(kCopies) + "-ghijkl.qxtest");
    fs::create_directory_symlink(kept, link);
    const fs::path otherNames[] = {Folder(std::string(kCopies) + "-abcdef"),
                                   Folder("other-for-others-abcdef.qxtest"),
                                   Folder(std::string(kCopies) + "-abc-ef.qxtest"),
                                   Folder(std::string(kCopies) + "-abcdef.qxtests")};

    SweepFoldersOfEndedRuns(dir_.Path(), kCopies);

    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(unheld));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(qx::e2e::Read(running / "qxprint"), "this run's copy");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(qx::e2e::Read(kept / "file"), "kept");
    for (const fs::path& other : otherNames)
        EXPECT_TRUE(fs::exists(other)) << other;
}

// A copy a run in another PID namespace (another container's, sharing the temporary folder)
// still has stays: the process id its maker has there names here another process, or none;
// once that run has ended, its copy goes.
TEST_F(CopiesForOthers, ACopyOfARunInAnotherPidNamespaceStaysWhileTheRunLasts)
{
    int told[2] = {-1, -1};
    int release[2] = {-1, -1};
    ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(release, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[0]);
        ::close(release[1]);
        if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0)
            ::_exit(errno);
        // The first process of the namespace, with a /proc of its own: process 1 there.
        const pid_t maker = ::fork();
        if (maker == 0) {
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
                ::_exit(errno);
            const fs::path made = MakeFolderOfThisRun(dir_.Path(), kCopies);
            if (made.empty())
                ::_exit(errno);
            std::ofstream(made / "qxprint") << "a copy";
            const std::string path = made.string();
            if (::write(told[1], path.data(), path.size()) != static_cast<ssize_t>(path.size()))
                ::_exit(1);
            ::close(told[1]);
            // Until the test lets go, or ends.
            char ignored = 0;
            while (::read(release[0], &ignored, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(told[1]);
        ::close(release[0]);
        int status = 0;
        ::_exit(maker > 0 && ::waitpid(maker, &status, 0) == maker && WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
    ::close(told[1]);
    ::close(release[0]);
    std::string path;
    char buffer[256];
    for (ssize_t got; (got = ::read(told[0], buffer, sizeof buffer)) > 0;)
        path.append(buffer, static_cast<size_t>(got));
    ::close(told[0]);
    const fs::path held = path;
    if (!held.empty())
        SweepFoldersOfEndedRuns(dir_.Path(), kCopies);
    const bool stayed = !held.empty() && qx::e2e::Read(held / "qxprint") == "a copy";
    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (held.empty())
        GTEST_SKIP() << "no PID namespace with a /proc of its own can be made here: "
                     << std::strerror(WEXITSTATUS(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(stayed) << "the copy of a run still going in another PID namespace was swept";

    SweepFoldersOfEndedRuns(dir_.Path(), kCopies);
    EXPECT_FALSE(fs::exists(held));
}

// A copy left by a killed run keeps what another user put in it, and so the folders that
// hold it; a folder named as a killed run's copy that is another user's stays whole.
TEST_F(CopiesForOthers, TheSweepLeavesAnotherUsersFiles)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    const fs::path killed = LeftByAKilledRun(dir_.Path(), kCopies);
    fs::create_directories(killed / "driver" / "theirs");
    ASSERT_EQ(::chown((killed / "driver" / "theirs").c_str(), kNobody, kNobody), 0);
    const fs::path theirs = LeftByAKilledRun(dir_.Path(), kCopies);
    for (const fs::path& entry : {theirs, theirs / "qxprint"})
        ASSERT_EQ(::chown(entry.c_str(), kNobody, kNobody), 0);

    SweepFoldersOfEndedRuns(dir_.Path(), kCopies);

    EXPECT_TRUE(fs::is_directory(killed / "driver" / "theirs"));
    EXPECT_FALSE(fs::exists(killed / "qxprint"));
    EXPECT_EQ(qx::e2e::Read(theirs / "qxprint"), "a copy");
}

// Whether another user may change a file, itself or on its way: the first place where they may
// is named.
TEST_F(CopiesForOthers, APlaceAnotherUserMayChangeIsNamed)
{
    if (const std::optional<fs::path> changeable = ChangeableByOthers(dir_.Path()))
        GTEST_SKIP() << "the test's folder " << dir_.Path() << " is one another user may change, at " << *changeable
                     << ": set TMPDIR to a folder only you may write in";
    const fs::path mine = Folder("mine");
    Folder("sticky", fs::perms(01777));
    Folder("sticky/mine");
    const fs::path open = Folder("open", fs::perms(0777));
    const fs::path group = Folder("group", fs::perms(0775));
    fs::create_directory_symlink(mine, dir_ / "linked");
    fs::create_symlink(File("mine/file"), dir_ / "mine" / "link");
    const struct {
        fs::path entry;
        std::optional<fs::path> named;
    } cases[] = {
        {mine / "file", std::nullopt},
        {mine / "link", std::nullopt},
        {File("sticky/mine/file"), std::nullopt},
        {File("open/file"), open},
        {File("group/file"), group},
        {File("mine/written", fs::perms(0666)), mine / "written"},
        {File("mine/group-written", fs::perms(0664)), mine / "group-written"},
        {dir_ / "linked" / "file", dir_ / "linked"},
        {mine / "missing", mine / "missing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChangeableByOthers(c.entry), c.named) << c.entry;
}

// Another user's own folder, file or link, and theirs in a sticky folder, are places they may
// change.
TEST_F(CopiesForOthers, AnotherUsersPlaceIsNamed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    if (const std::optional<fs::path> changeable = ChangeableByOthers(dir_.Path()))
        GTEST_SKIP() << "the test's folder " << dir_.Path() << " is one another user may change, at " << *changeable
                     << ": set TMPDIR to a folder only you may write in";
    const fs::path theirs = Folder("theirs");
    Folder("sticky", fs::perms(01777));
    const fs::path inSticky = Folder("sticky/theirs");
    const fs::path file = File("their-file");
    const fs::path link = dir_ / "their-link";
    fs::create_symlink(File("mine"), link);
    for (const fs::path& entry : {theirs, inSticky, file})
        ASSERT_EQ(::chown(entry.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0);
    const struct {
        fs::path entry;
        fs::path named;
    } cases[] = {
        {File("theirs/file"), theirs},
        {File("sticky/theirs/file"), inSticky},
        {file, file},
        {link, link},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChangeableByOthers(c.entry), c.named) << c.entry;
}

// As root, with a program nobody may reach: its copy for nobody is made in a folder named for
// this run, once the copy a killed run left is removed; where another user may change what
// would be copied, none is made, and the words say where.
TEST_F(CopiesForOthers, ACopyIsMadeForThisRunFromWhereOnlyRootMayChangeIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "copies are made for another user only by root";
    if (const std::optional<fs::path> changeable = ChangeableByOthers(dir_.Path()))
        GTEST_SKIP() << "the test's folder " << dir_.Path() << " is one another user may change, at " << *changeable
                     << ": set TMPDIR to a folder only you may write in";
    const auto built = [&](const std::string& name, fs::perms driver) {
        Folder(name, fs::perms(0700));
        Folder(name + "/bin");
        Folder(name + "/driver", driver);
        File(name + "/driver/libmodule.so", fs::perms(0755));
        fs::copy_file("/bin/true", dir_ / name / "bin" / "qxsweep");
        return dir_ / name / "bin" / "qxsweep";
    };
    const fs::path temporary = fs::temp_directory_path();
    const fs::path killed = LeftByAKilledRun(temporary, "qxsweep-for-others");

    const qx::e2e::ProgramForOthers& copied = qx::e2e::ForOthers(built("private", fs::perms(0755)));
    ASSERT_EQ(copied.whyNot, "");
    EXPECT_FALSE(fs::exists(killed));
    const fs::path folder = fs::path(copied.path).parent_path().parent_path();
    EXPECT_EQ(folder.parent_path(), temporary);
    EXPECT_TRUE(folder.filename().string().starts_with("qxsweep-for-others-")) << folder;
    SweepFoldersOfEndedRuns(temporary, "qxsweep-for-others");
    EXPECT_TRUE(fs::exists(copied.path)) << "the copy of a run still going was swept";
    EXPECT_TRUE(fs::exists(folder / "driver" / "libmodule.so"));
    qx::e2e::Launch run = qx::e2e::Command({copied.path}, dir_.Path(), dir_ / "root");
    run.asNobody = true;
    EXPECT_EQ(qx::e2e::RunProcess(run).status, 0);

    const qx::e2e::ProgramForOthers& refused = qx::e2e::ForOthers(built("open", fs::perms(0777)));
    EXPECT_EQ(refused.path, "");
    EXPECT_NE(refused.whyNot.find("from " + (dir_ / "open" / "driver").string() + ", which another user may change"),
              std::string::npos)
        << refused.whyNot;
}

} // namespace
