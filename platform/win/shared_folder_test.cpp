// A folder swept of leftovers only while no writer holds it, and only of the files it is told
// are leftovers that belong to this user, never through a link.
#include "platform/win/shared_folder.h"
#include "tests/support/machine_root.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;

bool IsLeftover(const std::string& name)
{
    return name.starts_with(".left");
}

TEST(SharedFolder, SweptOnlyOfTheUsersOwnLeftoversWhileNoOneWrites)
{
    qx::test::ScopedMachineRoot root;
    const fs::path folder = root.path() / "shared";
    fs::create_directories(folder / ".left-folder");
    for (const char* name : {".left1", ".left2", "kept", ".left-target"})
        std::ofstream(folder / name) << name;
    fs::create_symlink(folder / ".left-target", folder / ".left-link");
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown((folder / ".left2").c_str(), 65534, 65534), 0);
    }

    // The folder as a caller holds it, found only: the sweep's hold is its own.
    const qx::OwnedDescriptor held(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::optional<qx::FolderWriting> writing(std::in_place, folder);
    qx::SweepFolder(held.Get(), IsLeftover);
    EXPECT_TRUE(fs::exists(folder / ".left1")) << "swept while a writer held the folder";

    writing.reset();
    qx::SweepFolder(held.Get(), IsLeftover);
    EXPECT_EQ(qx::FolderTakenAlone(folder).Error(), 0) << "the sweep's hold outlasts it";
    EXPECT_FALSE(fs::exists(folder / ".left1"));
    EXPECT_EQ(fs::exists(folder / ".left2"), asRoot) << "another user's file";
    EXPECT_FALSE(fs::exists(folder / ".left-target"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / ".left-link")));
    EXPECT_TRUE(fs::is_directory(folder / ".left-folder"));
    EXPECT_TRUE(fs::exists(folder / "kept"));
}

// Taken alone only while no one else holds the folder, and from its sharing on still keeping
// every other taker out while writers come and go; its removal spares what a sweep spares,
// and it can list the names it would judge without removing anything.
TEST(SharedFolder, TakenAloneOnlyWhileNoOneElseHoldsIt)
{
    qx::test::ScopedMachineRoot root;
    const fs::path folder = root.path() / "shared";
    fs::create_directories(folder);
    for (const char* name : {".left1", "kept", ".left-target"})
        std::ofstream(folder / name) << name;
    fs::create_symlink(folder / ".left-target", folder / ".left-link");

    {
        const qx::FolderWriting writing(folder);
        EXPECT_EQ(qx::FolderTakenAlone(folder).Error(), EWOULDBLOCK) << "taken while a writer held the folder";
    }
    const qx::FolderTakenAlone taken(folder);
    ASSERT_EQ(taken.Error(), 0);
    EXPECT_EQ(qx::FolderTakenAlone(folder).Error(), EWOULDBLOCK);
    std::vector<std::string> listed = taken.Names(IsLeftover);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{".left-link", ".left-target", ".left1"}));
    EXPECT_TRUE(fs::exists(folder / ".left1")) << "removed when only listed";
    EXPECT_EQ(taken.RemoveFiles(IsLeftover).removed, 2u) << "the link is no file of its own";
    EXPECT_FALSE(fs::exists(folder / ".left1"));
    EXPECT_FALSE(fs::exists(folder / ".left-target"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / ".left-link")));
    EXPECT_TRUE(fs::exists(folder / "kept"));
    std::ofstream(folder / ".left3") << "a second listing through the same descriptor";
    EXPECT_EQ(taken.RemoveFiles(IsLeftover).removed, 1u);
    EXPECT_FALSE(fs::exists(folder / ".left3"));

    taken.Share();
    std::ofstream(folder / ".left2") << "written meanwhile";
    {
        const qx::FolderWriting writing(folder);
        EXPECT_EQ(qx::FolderTakenAlone(folder).Error(), EWOULDBLOCK);
    }
    EXPECT_EQ(qx::FolderTakenAlone(folder).Error(), EWOULDBLOCK) << "taken while another had it";
    qx::SweepFolder(taken.At(), IsLeftover);
    EXPECT_TRUE(fs::exists(folder / ".left2")) << "swept while another had the folder";

    EXPECT_EQ(qx::FolderTakenAlone(root.path() / "missing").Error(), ENOENT);
}

// Anyone who may read a folder may hold it as a sweep does, for as long as they like: a
// writer waits for them only so long, then says so.
TEST(SharedFolder, AWriterWaitsOnlySoLongForAFolderAnotherHolds)
{
    qx::test::ScopedMachineRoot root;
    const fs::path folder = root.path() / "held";
    fs::create_directories(folder);
    ASSERT_EQ(::setenv("QX_FOLDER_WAIT_MS", "50", 1), 0);
    const int other = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    EXPECT_EQ(qx::FolderWriting(folder).Error(), EWOULDBLOCK);
    ::close(other);
    EXPECT_EQ(qx::FolderWriting(folder).Error(), 0);
    ASSERT_EQ(::unsetenv("QX_FOLDER_WAIT_MS"), 0);
}

} // namespace
