// A folder swept of leftovers only while no writer holds it, and only of the files it is told
// are leftovers that belong to this user, never through a link.
#include "platform/win/shared_folder.h"
#include "tests/support/machine_root.h"

#include <gtest/gtest.h>

#include <unistd.h>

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

    std::optional<qx::FolderWriting> writing(std::in_place, folder);
    qx::SweepFolder(folder, IsLeftover);
    EXPECT_TRUE(fs::exists(folder / ".left1")) << "swept while a writer held the folder";

    writing.reset();
    qx::SweepFolder(folder, IsLeftover);
    EXPECT_FALSE(fs::exists(folder / ".left1"));
    EXPECT_EQ(fs::exists(folder / ".left2"), asRoot) << "another user's file";
    EXPECT_FALSE(fs::exists(folder / ".left-target"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / ".left-link")));
    EXPECT_TRUE(fs::is_directory(folder / ".left-folder"));
    EXPECT_TRUE(fs::exists(folder / "kept"));
}

} // namespace
