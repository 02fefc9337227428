// The folder of a test's own: made afresh under the temporary folder, entered by its owner
// alone, removed with all in it and nothing beyond; one that cannot be made says where and why.
#include "tests/support/private_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/creation_mask.h"

namespace {

namespace fs = std::filesystem;

using qx::test::PrivateFolder;

// Two folders of one prefix are two, each the owner's alone whatever the creation mask; the
// end of one removes what was made in it, and not what a link there leads to.
TEST(PrivateFolder, IsMadeAfreshForItsOwnerAloneAndRemovedWithAllInIt)
{
    const qx::test::ScopedCreationMask openToAll(0);
    const PrivateFolder kept("qx-private-");
    std::ofstream(kept / "file") << "kept";
    fs::path made;
    {
        const PrivateFolder folder("qx-private-");
        made = folder.Path();
        EXPECT_EQ(made.parent_path(), fs::temp_directory_path());
        EXPECT_TRUE(made.filename().string().starts_with("qx-private-")) << made;
        EXPECT_NE(made, kept.Path());
        struct stat info {};
        ASSERT_EQ(::lstat(made.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_EQ(info.st_uid, ::geteuid());
        fs::create_directories(folder / "deep" / "er");
        std::ofstream(folder / "deep" / "er" / "file") << "made";
        fs::create_directory_symlink(kept.Path(), folder / "link");
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(made)));
    EXPECT_TRUE(fs::exists(kept / "file"));
}

TEST(PrivateFolder, OneThatCannotBeMadeSaysWhereAndWhy)
{
    const PrivateFolder outer("qx-private-");
    const fs::path missing = outer / "missing";
    try {
        const PrivateFolder never("qx-", missing);
        ADD_FAILURE() << "made in a folder that is not there: " << never.Path();
    } catch (const std::runtime_error& refused) {
        EXPECT_EQ(std::string(refused.what()),
                  "no folder of the test's own can be made in " + missing.string() + ": " + std::strerror(ENOENT));
    }
}

} // namespace
